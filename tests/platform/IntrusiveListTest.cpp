// The editor's intrusive lists: newest first, unlinking from anywhere, and
// an item of no list left alone.
#include <gtest/gtest.h>

#include <vector>

#include "platform/IntrusiveList.h"

namespace {

struct Item {
    int id = 0;
    Item* next = nullptr;
    Item* prev = nullptr;
};

std::vector<int> Ids(const Item* head) {
    std::vector<int> ids;
    for (const Item* item = head; item; item = item->next) {
        if (item->next) {
            EXPECT_EQ(item->next->prev, item);
        }
        ids.push_back(item->id);
    }
    return ids;
}

TEST(IntrusiveList, ItemsRunNewestFirstAndLeaveFromAnywhere) {
    Item a{1}, b{2}, c{3}, d{4};
    Item* head = nullptr;
    for (Item* item : {&a, &b, &c, &d}) LinkAtHead(head, item);
    EXPECT_EQ(Ids(head), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(head->prev, nullptr);
    Unlink(head, &c);  // middle
    Unlink(head, &d);  // head
    Unlink(head, &a);  // tail
    EXPECT_EQ(Ids(head), (std::vector<int>{2}));
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(c.prev, nullptr);

    // An item in no list: the list stays as it is.
    Item stray{9};
    Unlink(head, &stray);
    EXPECT_EQ(Ids(head), (std::vector<int>{2}));
}

TEST(IntrusiveList, DeleteListSeesEveryItemHeadFirst) {
    Item* head = nullptr;
    for (int id = 1; id <= 3; ++id) LinkAtHead(head, new Item{id});
    std::vector<int> seen;
    DeleteList(head, [&](Item* item) { seen.push_back(item->id); });
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(head, nullptr);
    DeleteList(head);  // an empty list stays empty
    EXPECT_EQ(head, nullptr);
}

}  // namespace

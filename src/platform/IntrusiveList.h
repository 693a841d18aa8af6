// The intrusive doubly linked lists the editor keeps its items in: each item
// holds its own `next` and `prev`, the list is a head pointer (with a count
// beside it where one is kept), new items go to the head, so every list runs
// newest first.
#pragma once

// Links `item` at the head of the list.
template <typename Item>
void LinkAtHead(Item*& head, Item* item) {
    item->prev = nullptr;
    item->next = head;
    if (head) head->prev = item;
    head = item;
}

// Takes `item` out of the list and clears its links. An item that is in no
// list (no links, and not the head) leaves the list as it is.
template <typename Item>
void Unlink(Item*& head, Item* item) {
    if (item->prev) item->prev->next = item->next;
    else if (head == item) head = item->next;
    if (item->next) item->next->prev = item->prev;
    item->next = nullptr;
    item->prev = nullptr;
}

// Deletes every item from the head on, after `beforeDelete(item)` has seen
// it, and empties the list.
template <typename Item, typename BeforeDelete>
void DeleteList(Item*& head, BeforeDelete beforeDelete) {
    while (head) {
        Item* item = head;
        head = item->next;
        beforeDelete(item);
        delete item;
    }
}

template <typename Item>
void DeleteList(Item*& head) {
    DeleteList(head, [](Item*) {});
}

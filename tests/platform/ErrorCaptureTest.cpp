// Errors kept by an ErrorCapture instead of shown: only on the capturing
// thread, innermost capture first, and shown again once it is gone.
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"

namespace headless = platform::headless;

class ErrorCaptureTest : public testsupport::HeadlessTest {};

TEST_F(ErrorCaptureTest, KeepsTheMessagesOfItsThreadWhileItLives) {
    {
        ErrorCapture outer;
        ShowError("Couldn't open map file", "LoadMap");
        {
            ErrorCapture inner;
            ShowError("Map file is damaged or incomplete", "LoadMap");
            ASSERT_EQ(inner.texts().size(), 1u);
            EXPECT_EQ(inner.texts()[0], "Map file is damaged or incomplete");
            // Another thread still shows its boxes.
            std::thread([] { ShowError("from elsewhere", "Other"); }).join();
        }
        ShowError("after the inner one", "LoadMap");
        ASSERT_EQ(outer.texts().size(), 2u);
        EXPECT_EQ(outer.texts()[0], "Couldn't open map file");
        EXPECT_EQ(outer.texts()[1], "after the inner one");
    }
    ShowError("shown again", "Error");
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "from elsewhere");
    EXPECT_EQ(headless::MessageBoxes()[1].text, "shown again");
}

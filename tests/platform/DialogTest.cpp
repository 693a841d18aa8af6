// Message boxes, modal and modeless dialogs, file choosers and the text
// editor hand-off, through the headless backend.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "PlatformTestSupport.h"
#include "platform/Core.h"

namespace platform_test {
namespace {

// Drives message boxes, questions, file choosers and dialogs without a user: a test queues answers
// or commands, calls the platform function, then reads back what the headless backend recorded.
// Queues are consumed first in, first out, so the order of queueing must match the order of the
// calls. Dialog procedures are lambdas that write to locals of the test, which therefore have to
// outlive the dialog. The final tests cover handing a file to a text editor, first as a mere
// record and then with a real child process.
class DialogTest : public PlatformTest {};

TEST_F(DialogTest, MessageBoxesAreRecordedAndEchoedOnStderr) {
    WindowHandle main = MakeWindow();
    headless::SetEchoMessageBoxes(true);
    testing::internal::CaptureStderr();
    ShowMessageBox(main, "Could not open file", "LoadMap");
    // 9999 is not the handle of a live window. The box still appears, but its owner is recorded as
    // 0 rather than as the stale handle.
    ShowMessageBox(9999, "gone owner", "Error");
    std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "LoadMap: Could not open file\nError: gone owner\n");
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].owner, main);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "LoadMap");
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Could not open file");
    EXPECT_EQ(headless::MessageBoxes()[1].owner, 0u);

    headless::SetEchoMessageBoxes(false);
    testing::internal::CaptureStderr();
    ShowMessageBox(main, "quiet", "X");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    headless::ClearMessageBoxes();
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(DialogTest, QuestionsAnswerFromTheQueueThenCancelAndAreRecorded) {
    WindowHandle main = MakeWindow();
    // Two answers are queued for three questions, so the third call finds the queue empty and
    // shows the fallback.
    headless::QueueQuestionAnswer(BoxAnswer::No);
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    headless::SetEchoMessageBoxes(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskYesNoCancel(main, "Save changes to a.vsp?", "VASP"), BoxAnswer::No);
    EXPECT_EQ(AskYesNoCancel(9999, "gone owner", "VASP"), BoxAnswer::Yes);
    // Unscripted: Cancel, the answer that loses nothing.
    EXPECT_EQ(AskYesNoCancel(main, "third", "VASP"), BoxAnswer::Cancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VASP: Save changes to a.vsp?\nVASP: gone owner\nVASP: third\n");
    const std::vector<headless::RecordedQuestion>& asked = headless::Questions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].owner, main);
    EXPECT_EQ(asked[0].text, "Save changes to a.vsp?");
    EXPECT_EQ(asked[0].caption, "VASP");
    EXPECT_EQ(asked[0].answer, BoxAnswer::No);
    EXPECT_EQ(asked[1].owner, 0u);
    EXPECT_EQ(asked[2].answer, BoxAnswer::Cancel);
    EXPECT_TRUE(headless::MessageBoxes().empty());  // questions are not OK boxes
}

TEST_F(DialogTest, ChoosersAnswerFromTheQueueAndAddTheDefaultExtension) {
    struct Case {
        std::optional<std::string> answer;
        std::optional<std::string> expected;
    };
    // The extension is added only when the last path component has none, so start.map is kept
    // although the default is vsp. Both a missing answer and an empty string count as cancelled.
    const Case cases[] = {
        {std::string("/maps/e1m1.vsp"), std::string("/maps/e1m1.vsp")},
        {std::string("/maps/e1m1"), std::string("/maps/e1m1.vsp")},
        {std::string("/maps.old/e1m1"), std::string("/maps.old/e1m1.vsp")},  // a dot in a folder is no extension
        {std::string("/maps/E1M1.VSP"), std::string("/maps/E1M1.VSP")},
        {std::string("/maps/start.map"), std::string("/maps/start.map")},
        {std::nullopt, std::nullopt},
        {std::string(""), std::nullopt},
    };
    // The answers are all queued before the first call, and the later loop walks the same table in
    // the same order, which pairs each answer with its expected result.
    for (const Case& c : cases) headless::QueueChooserAnswer(c.answer);
    FileChooserRequest request;
    request.style = ChooserStyle::Save;
    request.title = "Save Map";
    request.filterLabel = "VSP Files (*.VSP)";
    request.pattern = "*.vsp";
    request.defaultExtension = "vsp";
    for (const Case& c : cases) EXPECT_EQ(ChooseFile(request), c.expected);
    EXPECT_EQ(ChooseFile(request), std::nullopt);  // empty queue: cancelled
    // Every call is recorded, including the cancelled ones and the extra one made on an empty
    // queue, hence the + 1.
    ASSERT_EQ(headless::ChooserRequests().size(), std::size(cases) + 1);
    EXPECT_EQ(headless::ChooserRequests()[0].title, "Save Map");
    EXPECT_EQ(headless::ChooserRequests()[0].style, ChooserStyle::Save);
    // Cancelling is a normal outcome and must not raise a message.
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The filter chosen comes back by its number; one the request does not
// offer counts as the first.
TEST_F(DialogTest, TheChosenFilterIsAnsweredAndOneNotOfferedIsTheFirst) {
    FileChooserRequest request;
    request.filterLabel = "Quake MAP Files (*.MAP)";
    request.moreFilterLabels = {"standard", "valve"};
    const struct { int32_t answered, expected; } cases[] = {{0, 0}, {2, 2}, {1, 1}, {3, 0}, {-1, 0}};
    for (const auto& c : cases) headless::QueueChooserAnswer(std::string("/maps/a.map"), c.answered);
    for (const auto& c : cases) {
        int32_t filter = 99;
        EXPECT_EQ(ChooseFile(request, &filter), std::string("/maps/a.map"));
        EXPECT_EQ(filter, c.expected) << c.answered;
    }
    request.moreFilterLabels.clear();
    headless::QueueChooserAnswer(std::string("/maps/a.map"), 1);
    int32_t filter = 99;
    EXPECT_TRUE(ChooseFile(request, &filter).has_value());
    EXPECT_EQ(filter, 0);
}

TEST_F(DialogTest, PathsLongerThan127CharactersAreRefusedWithAMessage) {
    WindowHandle main = MakeWindow();
    std::string folder = "/" + std::string(118, 'd') + "/";  // 120 characters
    headless::QueueChooserAnswer(folder + "abc.vsp");        // 127: fits exactly
    headless::QueueChooserAnswer(folder + "abcd.vsp");       // 128
    headless::QueueChooserAnswer(folder + "abcd");           // 124 + ".vsp" = 128
    FileChooserRequest request;
    request.owner = main;
    request.title = "Load Map";
    request.defaultExtension = "vsp";
    EXPECT_EQ(ChooseFile(request), folder + "abc.vsp");
    EXPECT_EQ(ChooseFile(request), std::nullopt);
    EXPECT_EQ(ChooseFile(request), std::nullopt);
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].owner, main);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Load Map");
    EXPECT_NE(headless::MessageBoxes()[0].text.find(folder + "abcd.vsp"), std::string::npos);
}

// Describes a small dialog with a single button that sends command 1. Width and height are dialog
// units, not pixels, and the modal test relies on 100 x 64 turning into 150 x 104.
DialogDesc AboutBox(WindowHandle owner) {
    DialogDesc desc;
    desc.caption = "About";
    desc.width = 100;
    desc.height = 64;
    desc.centred = true;
    desc.owner = owner;
    desc.controls = {{ControlKind::DefaultButton, "OK", 1, {30, 40, 70, 54}}};
    return desc;
}

TEST_F(DialogTest, ModalDialogRunsQueuedCommandsUntilEnded) {
    WindowHandle main = MakeWindow();
    std::vector<int32_t> seen;
    WindowHandle dialogHandle = 0;
    // Records each command and ends the dialog only on 1 or 2. Capturing locals by reference works
    // because RunModalDialog returns only after the dialog is done.
    auto proc = [&](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type != MessageType::Command) return DefaultWindowProc(dialog, message);
        dialogHandle = dialog;
        seen.push_back(message.param);
        // Client area in pixels: 100 x 64 dialog units.
        EXPECT_EQ(GetClientRect(dialog).width(), 150);
        EXPECT_EQ(GetClientRect(dialog).height(), 104);
        // Adding 10 keeps the result distinct from the command number, so a returned 11 must have
        // come through EndModalDialog.
        if (message.param == 1 || message.param == 2) EndModalDialog(dialog, 10 + message.param);
        return 0;
    };
    // With nothing queued, the run presses the default button, which sends command 1 and gives 10
    // + 1.
    EXPECT_EQ(RunModalDialog(AboutBox(main), proc), 11);  // default: OK
    headless::QueueModalCommand(7);
    headless::QueueModalCommand(2);
    headless::QueueModalCommand(1);  // left for the next dialog
    // Command 7 does not end the dialog, so the loop goes on to 2 and returns 12. The unused 1
    // stays queued and makes the next dialog return 11, which is why seen ends up as 1, 7, 2, 1.
    EXPECT_EQ(RunModalDialog(AboutBox(main), proc), 12);
    EXPECT_EQ(RunModalDialog(AboutBox(main), proc), 11);
    std::vector<int32_t> expected = {1, 7, 2, 1};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindowAlive(dialogHandle));
    ASSERT_EQ(headless::Dialogs().size(), 3u);
    EXPECT_TRUE(headless::Dialogs()[0].modal);
    EXPECT_EQ(headless::Dialogs()[0].desc.caption, "About");
    EXPECT_EQ(headless::Dialogs()[0].desc.controls.size(), 1u);
    EXPECT_EQ(GetFocusWindow(), main);  // back to the owner

    // A procedure that never ends its dialog cannot hang the test.
    auto stubborn = [](WindowHandle, const Message&) -> int32_t { return 0; };
    headless::QueueModalCommand(5);
    // Once the queued command has been handled without ending the dialog, the run gives up and
    // returns 0.
    EXPECT_EQ(RunModalDialog(AboutBox(main), stubborn), 0);
    // Default handling ends on OK and Cancel.
    headless::QueueModalCommand(2);
    EXPECT_EQ(RunModalDialog(AboutBox(main), DefaultWindowProc), 2);
    // Every modal dialog run above must be gone from the window list, leaving just the main
    // window.
    EXPECT_EQ(headless::Windows().size(), 1u);
}

TEST_F(DialogTest, ModelessDialogPaintsItsLinesAndEndsOnOk) {
    WindowHandle main = MakeWindow();
    DialogDesc desc;
    desc.caption = "Map Information";
    desc.width = 187;
    desc.height = 96;
    desc.position = {10, 20};
    desc.owner = main;
    desc.controls = {{ControlKind::DefaultButton, "OK", 1, {67, 74, 117, 88}}};
    const char* lines[] = {"NumObjects : 0", "NumVertices: 0", "NumFaces   : 0", "Map Name   : x.vsp"};
    const int32_t ys[] = {12, 26, 40, 56};
    // CreateModelessDialog returns while the dialog is still open, and this procedure is called
    // later from the message pump. The arrays it captures by reference must stay in scope until
    // the dialog is destroyed.
    auto proc = [&](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type == MessageType::Paint) {
            for (int i = 0; i < 4; ++i) DrawTextAt(dialog, 16, ys[i], lines[i]);
            ValidateWindow(dialog);
            return 0;
        }
        if (message.type == MessageType::Command && (message.param == 1 || message.param == 2)) {
            // A modeless dialog has no waiting caller to hand a result to, so it closes by
            // destroying its own window.
            DestroyAppWindow(dialog);
            return 0;
        }
        return DefaultWindowProc(dialog, message);
    };
    WindowHandle dialog = CreateModelessDialog(desc, proc);
    ASSERT_TRUE(IsWindowAlive(dialog));
    EXPECT_EQ(headless::Info(dialog).owner, main);
    // 187 * 1.5 is 280.5 and the fraction is dropped; 96 * 1.625 is exactly 156.
    EXPECT_EQ(GetClientRect(dialog).width(), 280);
    EXPECT_EQ(GetClientRect(dialog).height(), 156);
    Point ownerClient = ClientToScreen(main, {0, 0});
    // The position is in dialog units too, counted from the owner's client corner and not from its
    // frame: 10 becomes 15, and 20 becomes 32.5, cut to 32.
    EXPECT_EQ(GetWindowRect(dialog).left, ownerClient.x + 15);
    EXPECT_EQ(GetWindowRect(dialog).top, ownerClient.y + 32);
    ASSERT_FALSE(headless::Dialogs().empty());
    EXPECT_FALSE(headless::Dialogs().back().modal);
    EXPECT_EQ(headless::Dialogs().back().handle, dialog);

    // Painting happens only when messages are pumped, so the drawn texts can be read only after
    // this call.
    headless::PumpPending();
    const auto& texts = headless::DrawnTexts(dialog);
    ASSERT_EQ(texts.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].x, 16);
        EXPECT_EQ(texts[i].y, ys[i]);
        EXPECT_EQ(texts[i].text, lines[i]);
    }
    // Black text on the grey dialog face.
    EXPECT_EQ(headless::ClientPixel(dialog, 0, 0), 0xC0C0C0u);
    // Looks for black pixels in a strip at the start of the first line. Asking for more than zero
    // proves that text reached the surface without tying the test to a font's glyph shapes.
    int black = 0;
    for (int y = 12; y < 20; ++y)
        for (int x = 16; x < 100; ++x) black += headless::ClientPixel(dialog, x, y) == 0u;
    EXPECT_GT(black, 0);
    // The close box is the Cancel button.
    PostAppMessage(Make(dialog, MessageType::SysCommand, SysClose));
    headless::PumpPending();
    EXPECT_FALSE(IsWindowAlive(dialog));
    EXPECT_TRUE(IsWindowAlive(main));

    // EndModalDialog on a modeless dialog closes it too.
    WindowHandle again = CreateModelessDialog(desc, proc);
    EndModalDialog(again, 1);
    EXPECT_FALSE(IsWindowAlive(again));
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // the variable is changed.
    explicit EnvGuard(const char* variable) : name(variable) {
        const char* value = std::getenv(variable);
        if (value) saved = value;
    }
    ~EnvGuard() {
        // A variable that did not exist is removed again instead of being set to an empty string,
        // so absent and empty stay distinct.
        if (saved) setenv(name, saved->c_str(), 1);
        else unsetenv(name);
    }
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* name;
    std::optional<std::string> saved;
};

// Builds a name without creating the file. An empty TMPDIR counts as unset, and the process id
// keeps test runs going on at the same time apart. The same name gives the same path within one
// process.
std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "." + std::to_string(getpid());
}

TEST_F(DialogTest, HeadlessEditTextFileRecordsThePathAndNeverStartsTheEditor) {
    // The guards come before any change to the variables, so the old values return even if an
    // ASSERT leaves the test early.
    EnvGuard visual("VISUAL"), editor("EDITOR");
    std::string target = TempPath("vasp edit;target");
    // A leftover file would make the final stat succeed and look as if the editor had run.
    unlink(target.c_str());
    // An editor that would leave a trace if it were ever started.
    setenv("VISUAL", "touch", 1);
    setenv("EDITOR", "touch", 1);
    EXPECT_TRUE(EditTextFile(target));
    ASSERT_EQ(headless::EditedFiles().size(), 1u);
    EXPECT_EQ(headless::EditedFiles()[0], target);
    struct stat info;
    // touch would have created the file, so a failing stat proves that no program was started.
    EXPECT_NE(stat(target.c_str(), &info), 0);
}

TEST_F(DialogTest, EditorIsStartedDirectlyWithThePathAsItsOneArgument) {
    EnvGuard visual("VISUAL"), editor("EDITOR");
    // Spaces and shell characters reach the program untouched: no shell runs.
    std::string target = TempPath("vasp spawn;$(echo x) 'q'");
    unlink(target.c_str());
    // touch plays the editor: it creates the file named by its argument and exits. Finding the
    // file under the exact name shows that the path arrived whole, as one argument.
    EXPECT_TRUE(platform::detail::SpawnEditorAndWait("touch", target));
    struct stat info;
    EXPECT_EQ(stat(target.c_str(), &info), 0);  // waited: the file is there
    unlink(target.c_str());
    // A program that cannot be found must be reported as a failure to the caller.
    EXPECT_FALSE(platform::detail::SpawnEditorAndWait("vasp-no-such-editor-program", target));

    unsetenv("VISUAL");
    unsetenv("EDITOR");
    // VISUAL takes precedence over EDITOR, but an empty VISUAL counts as unset: with EDITOR at
    // nano, an empty VISUAL still gives nano, and vi then overrides it. With neither set there is
    // no editor to offer.
    EXPECT_EQ(platform::detail::ExternalEditor(), std::nullopt);
    setenv("EDITOR", "nano", 1);
    EXPECT_EQ(platform::detail::ExternalEditor(), std::string("nano"));
    setenv("VISUAL", "", 1);
    EXPECT_EQ(platform::detail::ExternalEditor(), std::string("nano"));
    setenv("VISUAL", "vi", 1);
    EXPECT_EQ(platform::detail::ExternalEditor(), std::string("vi"));
}

}  // namespace
}  // namespace platform_test

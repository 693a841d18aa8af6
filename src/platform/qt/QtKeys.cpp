// Qt key events in the editor's numbering (Windows virtual-key codes, a US
// keyboard assumed for shifted symbols), and the application-wide filter
// that keeps the asynchronous key and mouse button state.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/qt/QtInternal.h"

namespace platform::detail {

// Turns Qt key events into virtual-key codes and modifier bits, and keeps the held state of keys
// and mouse buttons current for the whole application. Once installed on the application object,
// the filter sees input before the widget it is meant for, translates keys with VirtualKeyOf and
// records the result through NoteKey. It only observes, so the widgets still receive their events.
// Held states are dropped when the application stops being active.
uint32_t ModifiersOf(Qt::KeyboardModifiers modifiers) {
    uint32_t result = 0;
    if (modifiers & Qt::ShiftModifier) result |= ModShift;
    if (modifiers & Qt::ControlModifier) result |= ModControl;
    if (modifiers & Qt::AltModifier) result |= ModAlt;
    return result;
}

int32_t VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::F1 + (key - Qt::Key_F1);
    if (keypad) {
        switch (key) {
            case Qt::Key_Plus: return vk::Add;
            case Qt::Key_Minus: return vk::Subtract;
            case Qt::Key_Asterisk: return 106;
            case Qt::Key_Slash: return 111;
            case Qt::Key_Period:
            case Qt::Key_Comma: return 110;
            default: break;
        }
    }
    switch (key) {
        case Qt::Key_Backspace: return vk::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::Tab;
        case Qt::Key_Clear: return 12;
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Shift: return vk::Shift;
        case Qt::Key_Control: return vk::Control;
        case Qt::Key_Alt:
        case Qt::Key_AltGr: return vk::Menu;
        case Qt::Key_Pause: return 19;
        case Qt::Key_CapsLock: return 20;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_PageUp: return vk::PageUp;
        case Qt::Key_PageDown: return vk::PageDown;
        case Qt::Key_End: return vk::End;
        case Qt::Key_Home: return vk::Home;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Down: return vk::Down;
        case Qt::Key_Print: return 44;
        case Qt::Key_Insert: return vk::Insert;
        case Qt::Key_Delete: return vk::Delete;
        case Qt::Key_Meta: return 91;
        case Qt::Key_Menu: return 93;
        case Qt::Key_NumLock: return 144;
        case Qt::Key_ScrollLock: return 145;
        // Shifted digits arrive as the symbol; the key is the digit's.
        case Qt::Key_ParenRight: return '0';
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_Asterisk: return '8';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_Semicolon:
        case Qt::Key_Colon: return 186;
        case Qt::Key_Equal:
        case Qt::Key_Plus: return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less: return 188;
        case Qt::Key_Minus:
        case Qt::Key_Underscore: return 189;
        case Qt::Key_Period:
        case Qt::Key_Greater: return 190;
        case Qt::Key_Slash:
        case Qt::Key_Question: return 191;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft: return vk::OpenBracket;
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight: return vk::CloseBracket;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return 222;
        default: return 0;
    }
}

namespace {

class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                bool down = event->type() == QEvent::KeyPress;
                // Auto-repeat releases are not real releases.
                if (!down && key->isAutoRepeat()) break;
                if (int32_t code = VirtualKeyOf(*key)) NoteKey(code, down);
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                bool down = event->type() == QEvent::MouseButtonPress;
                if (mouse->button() == Qt::LeftButton) NoteKey(1, down);
                if (mouse->button() == Qt::RightButton) NoteKey(2, down);
                if (mouse->button() == Qt::MiddleButton) NoteKey(4, down);
                break;
            }
            case QEvent::ApplicationStateChange:
                // Releases that happen while another program has the keyboard
                // never reach us; forget what was held rather than keep it stuck.
                if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
                    for (KeyState& state : Core().keys) state.held = false;
                }
                break;
            default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Needs the application object to exist. Later calls do nothing, so no event is recorded by two
// filters; qApp is the parent and deletes the filter.
void InstallInputFilter() {
    static InputFilter* filter = nullptr;
    if (filter) return;
    filter = new InputFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace platform::detail

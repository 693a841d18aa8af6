// Dialog controls with Qt widgets: each control is built from its shared
// state, shows what the program changes, and reports what the user does
// through the shared control functions (so both backends notify alike).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/qt/QtInternal.h"

namespace platform::detail {
namespace {

QRect QRectOf(const Rect& rect) { return QRect(rect.left, rect.top, rect.width(), rect.height()); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool Applying() {
    QtBackend* backend = ActiveQtBackend();
    return !backend || backend->applying > 0;
}

struct Guard {
    Guard() {
        if (QtBackend* backend = ActiveQtBackend()) ++backend->applying;
    }
    ~Guard() {
        if (QtBackend* backend = ActiveQtBackend()) --backend->applying;
    }
};

ControlState* StateOf(WindowHandle dialog, int32_t id) {
    WindowRecord* record = FindWindow(dialog);
    return record ? FindControl(*record, id) : nullptr;
}

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

class TableWidget : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
};

// Enter on a control is the control's own (an edit box's command, a table
// row's, a chooser's OK), never the dialog's default button; focus changes
// are noted so that the dialog knows which control has the keys.
class ControlKeys : public QObject {
public:
    ControlKeys(WindowHandle dialog, int32_t id, ControlKind kind, QObject* parent)
        : QObject(parent), dialog_(dialog), id_(id), kind_(kind) {}
    QListWidget* list = nullptr;  // a chooser's list, which its filter line steers

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) UserFocusedControl(dialog_, id_);
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (TakesEditorKey(watched, *key)) {
            // A drop-down takes any key with a character for a search of its
            // items, Ctrl+Z and Alt+Backspace too: the editor's keys (undo,
            // redo) go to the dialog instead, as from its other controls.
            QWidget* face = static_cast<QWidget*>(watched)->parentWidget();
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            if (face) QApplication::sendEvent(face, &copy);
            return true;
        }
        if (kind_ == ControlKind::ListChooser && list && watched != list &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
             key->key() == Qt::Key_PageDown)) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(list, &copy);
            return true;
        }
        const bool activates =
            kind_ == ControlKind::Edit || kind_ == ControlKind::Table || kind_ == ControlKind::ListChooser;
        if (!IsEnter(*key) || !activates) return QObject::eventFilter(watched, event);
        // Enter that ends an edit in place belongs to the edit, which has
        // already seen it.
        if (auto* table = dynamic_cast<TableWidget*>(watched)) {
            if (table->Editing()) return true;
        }
        UserActivated(dialog_, id_);
        return true;
    }

private:
    bool TakesEditorKey(QObject* watched, const QKeyEvent& key) const {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (kind_ != ControlKind::DropDown || !combo || combo->isEditable()) return false;
        const uint32_t modifiers = ModifiersOf(key.modifiers());
        return (modifiers & (ModControl | ModAlt)) != 0 && IsKnownAccelerator(VirtualKeyOf(key), modifiers);
    }

    WindowHandle dialog_;
    int32_t id_;
    ControlKind kind_;
};

// ---- showing the state ---------------------------------------------------

void ShowChooser(QtControl& built, const ControlState& state) {
    std::vector<int32_t> visible = VisibleChooserItems(state);
    if (built.line->text() != Q(state.text)) built.line->setText(Q(state.text));
    QListWidget* list = built.list;
    // Rows are reused, so a long list is not rebuilt for each typed letter.
    while (list->count() > static_cast<int>(visible.size())) delete list->takeItem(list->count() - 1);
    int current = -1;
    for (size_t row = 0; row < visible.size(); ++row) {
        const int32_t index = visible[row];
        QString name = Q(state.items[static_cast<size_t>(index)]);
        if (static_cast<int>(row) < list->count()) {
            QListWidgetItem* item = list->item(static_cast<int>(row));
            if (item->text() != name) item->setText(name);
            item->setData(Qt::UserRole, index);
        } else {
            auto* item = new QListWidgetItem(name, list);
            item->setData(Qt::UserRole, index);
        }
        if (index == state.selection) current = static_cast<int>(row);
    }
    list->setCurrentRow(current);
    if (current >= 0) list->scrollToItem(list->item(current));
    const bool described = state.selection >= 0 && static_cast<size_t>(state.selection) < state.descriptions.size();
    built.label->setText(described ? Q(state.descriptions[static_cast<size_t>(state.selection)]) : QString());
}

void ShowTableCell(QTableWidget* table, const ControlState& state, int row, int column) {
    const QString text = Q(state.rows[static_cast<size_t>(row)][static_cast<size_t>(column)]);
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (column < 32 && (state.desc.editableColumns & (1u << column))) flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        table->setItem(row, column, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
}

void ShowTableSelection(QTableWidget* table, const ControlState& state) {
    if (state.selection < 0) {
        table->clearSelection();
        table->setCurrentItem(nullptr);
        return;
    }
    if (table->currentRow() != state.selection || table->selectedItems().isEmpty())
        table->setCurrentCell(state.selection, std::max(0, table->currentColumn()));
    table->selectRow(state.selection);
}

void ShowTableRows(QTableWidget* table, const ControlState& state) {
    // Cells are updated in place: the scroll position and the current cell
    // stay where they were when their rows still exist.
    const int rows = static_cast<int>(state.rows.size());
    if (table->rowCount() != rows) table->setRowCount(rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < table->columnCount(); ++column) ShowTableCell(table, state, row, column);
    ShowTableSelection(table, state);
}

// Whether a log area follows its end, kept on the area: set by where the
// user leaves the view, not by the height the view has once it is laid out
// (a horizontal scroll bar that comes with long lines, a resize), which
// would leave it a line short of the end and no longer following.
constexpr const char* kFollowsEnd = "vaspFollowsEnd";

bool FollowsEnd(QPlainTextEdit* area) { return area->property(kFollowsEnd).toBool(); }

void KeepFollowingTheEnd(QPlainTextEdit* area) {
    area->setProperty(kFollowsEnd, true);
    QScrollBar* bar = area->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, area,
                     [area, bar](int value) { area->setProperty(kFollowsEnd, value >= bar->maximum()); });
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [area, bar](int, int maximum) {
        if (FollowsEnd(area)) bar->setValue(maximum);
    });
}

void ShowAppended(QPlainTextEdit* area, const std::string& text) {
    const bool following = FollowsEnd(area);
    // A cursor of its own: the user's selection in the area stays.
    QTextCursor end(area->document());
    end.movePosition(QTextCursor::End);
    end.insertText(Q(text));
    QScrollBar* bar = area->verticalScrollBar();
    if (following) bar->setValue(bar->maximum());
}

// A log given whole (a window opened again on output that has come so far)
// shows its end and follows it, as it would had the lines been appended one
// by one.
void ShowWholeText(QPlainTextEdit* area, const std::string& text, bool showsStart) {
    area->setPlainText(Q(text));
    QScrollBar* bar = area->verticalScrollBar();
    if (showsStart) {
        // A description is read from its first line.
        area->moveCursor(QTextCursor::Start);
        area->setProperty(kFollowsEnd, false);
        bar->setValue(bar->minimum());
        return;
    }
    area->moveCursor(QTextCursor::End);
    area->setProperty(kFollowsEnd, true);
    bar->setValue(bar->maximum());
}

void Show(QtControl& built, ControlState& state, const ControlUpdate& update) {
    QWidget* widget = built.widget;
    if (!widget) return;
    QSignalBlocker block(widget);
    switch (update.what) {
        case ControlChange::Shown: widget->setVisible(state.shown); return;
        case ControlChange::Enabled: widget->setEnabled(state.enabled); return;
        case ControlChange::Placed: widget->setGeometry(QRectOf(state.placed)); return;
        case ControlChange::Focus:
            if (built.line) built.line->setFocus(Qt::OtherFocusReason);
            else widget->setFocus(Qt::OtherFocusReason);
            return;
        default: break;
    }
    switch (state.desc.kind) {
        case ControlKind::Button:
        case ControlKind::DefaultButton:
        case ControlKind::CheckBox:
            if (built.button->text() != Q(state.text)) built.button->setText(Q(state.text));
            if (auto* check = qobject_cast<QCheckBox*>(built.button)) check->setChecked(state.checked);
            break;
        case ControlKind::GroupBox: static_cast<QGroupBox*>(widget)->setTitle(Q(state.text)); break;
        case ControlKind::Text: built.label->setText(Q(state.text)); break;
        case ControlKind::Icon: break;
        case ControlKind::Edit:
            if (built.line->text() != Q(state.text)) built.line->setText(Q(state.text));
            break;
        case ControlKind::TextArea:
            if (update.what == ControlChange::Appended) ShowAppended(built.area, update.appended);
            else ShowWholeText(built.area, state.text, state.desc.showsStart);
            break;
        case ControlKind::DropDown: {
            QSignalBlocker blockCombo(built.combo);
            if (update.what == ControlChange::Items) {
                built.combo->clear();
                for (const std::string& item : state.items) built.combo->addItem(Q(item));
            }
            built.combo->setCurrentIndex(state.selection);
            if (built.combo->isEditable() && built.combo->currentText() != Q(state.text))
                built.combo->setEditText(Q(state.text));
            break;
        }
        case ControlKind::ListChooser: {
            QSignalBlocker blockList(built.list);
            QSignalBlocker blockLine(built.line);
            ShowChooser(built, state);
            break;
        }
        case ControlKind::Table: {
            QSignalBlocker blockTable(built.table);
            if (update.what == ControlChange::Cell) ShowTableCell(built.table, state, update.row, update.column);
            else if (update.what == ControlChange::Selection) ShowTableSelection(built.table, state);
            else ShowTableRows(built.table, state);
            break;
        }
        case ControlKind::Progress:
            built.progress->setRange(state.progressMin, state.progressMax);
            built.progress->setValue(state.progressValue);
            break;
    }
}

// Everything the state holds, for a control just built.
void ShowAll(QtControl& built, ControlState& state) {
    ControlUpdate update;
    update.what = state.desc.kind == ControlKind::TextArea ? ControlChange::Text : ControlChange::Items;
    Show(built, state, update);
    if (!state.shown) built.widget->setVisible(false);
    if (!state.enabled) built.widget->setEnabled(false);
}

// ---- building ------------------------------------------------------------

void ReportChooserRow(WindowHandle dialog, int32_t id, QListWidget* list, int row) {
    if (Applying() || row < 0) return;
    QListWidgetItem* item = list->item(row);
    if (item) UserSelected(dialog, id, item->data(Qt::UserRole).toInt());
}

// The widgets of a control, looked up afresh (a procedure may have closed
// the dialog since).
QtControl* BuiltOf(WindowHandle dialog, int32_t id) {
    WindowRecord* record = FindWindow(dialog);
    QtWindow* native = record ? NativeOf(*record) : nullptr;
    if (!native) return nullptr;
    for (size_t index = 0; index < record->controls.size() && index < native->controls.size(); ++index)
        if (record->controls[index].desc.id == id) return &native->controls[index];
    return nullptr;
}

// The chooser shows its filtered list again after the user's own change.
void ReshowChooser(WindowHandle dialog, int32_t id) {
    ControlState* state = StateOf(dialog, id);
    QtControl* built = BuiltOf(dialog, id);
    if (!state || !built || !built->widget || !built->list) return;
    Guard guard;
    QSignalBlocker blockList(built->list);
    QSignalBlocker blockLine(built->line);
    ShowChooser(*built, *state);
}

QtControl BuildTable(WindowHandle dialog, const ControlState& state, QWidget* face) {
    QtControl built;
    const int32_t id = state.desc.id;
    auto* table = new TableWidget(face);
    table->setColumnCount(static_cast<int>(state.desc.items.size()));
    QStringList titles;
    for (const std::string& title : state.desc.items) titles << Q(title);
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setWordWrap(false);
    table->setTabKeyNavigation(false);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // Given widths in dialog units, the rest shared by the others.
    const int columns = table->columnCount();
    int given = 0, shared = 0;
    for (int column = 0; column < columns; ++column) {
        int32_t width = static_cast<size_t>(column) < state.desc.widths.size() ? state.desc.widths[column] : 0;
        if (width > 0) given += width * 3 / 2;
        else ++shared;
    }
    const int room = std::max(0, state.placed.width() - 4 - given);
    for (int column = 0; column + 1 < columns; ++column) {
        int32_t width = static_cast<size_t>(column) < state.desc.widths.size() ? state.desc.widths[column] : 0;
        table->setColumnWidth(column, width > 0 ? width * 3 / 2 : room / std::max(1, shared));
    }
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table, [dialog, id, table]() {
        if (Applying()) return;
        QList<QTableWidgetItem*> selected = table->selectedItems();
        UserSelected(dialog, id, selected.isEmpty() ? -1 : selected.first()->row());
    });
    QObject::connect(table, &QTableWidget::itemChanged, table, [dialog, id](QTableWidgetItem* item) {
        if (Applying()) return;
        UserEditedCell(dialog, id, item->row(), item->column(), item->text().toStdString());
    });
    QObject::connect(table, &QTableWidget::cellDoubleClicked, table, [dialog, id, table](int row, int column) {
        if (Applying()) return;
        QTableWidgetItem* item = table->item(row, column);
        if (item && (item->flags() & Qt::ItemIsEditable)) return;  // the edit in place takes it
        UserSelected(dialog, id, row);
        if (StateOf(dialog, id)) UserActivated(dialog, id);
    });
    table->installEventFilter(new ControlKeys(dialog, id, state.desc.kind, table));
    built.table = table;
    built.widget = table;
    return built;
}

QtControl BuildChooser(WindowHandle dialog, const ControlState& state, QWidget* face) {
    QtControl built;
    const int32_t id = state.desc.id;
    auto* box = new QWidget(face);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    built.line = new QLineEdit(box);
    built.line->setPlaceholderText(QStringLiteral("Type to filter"));
    built.line->setClearButtonEnabled(true);
    built.list = new QListWidget(box);
    built.list->setUniformItemSizes(true);
    built.label = new QLabel(box);
    // A description wraps at the chooser's width, over as many as three
    // lines, so that the list keeps the same room whichever item is selected.
    built.label->setWordWrap(true);
    built.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    built.label->setFixedHeight(3 * built.label->fontMetrics().lineSpacing());
    built.label->setTextFormat(Qt::PlainText);
    layout->addWidget(built.line);
    layout->addWidget(built.list, 1);
    layout->addWidget(built.label);
    auto* keys = new ControlKeys(dialog, id, state.desc.kind, box);
    keys->list = built.list;
    built.line->installEventFilter(keys);
    built.list->installEventFilter(keys);
    built.widget = box;
    box->setFocusProxy(built.line);
    return built;
}

QtControl BuildControl(WindowHandle dialog, const ControlState& state, QWidget* face, bool& focusHere) {
    QtControl built;
    const int32_t id = state.desc.id;
    const QString text = Q(state.text);
    switch (state.desc.kind) {
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(text, face);
            const bool isDefault = state.desc.kind == ControlKind::DefaultButton;
            button->setDefault(isDefault);
            button->setAutoDefault(isDefault);
            QObject::connect(button, &QPushButton::clicked, button, [dialog, id]() { UserClicked(dialog, id); });
            focusHere = isDefault;
            built.button = button;
            built.widget = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* check = new QCheckBox(text, face);
            QObject::connect(check, &QCheckBox::clicked, check, [dialog, id](bool checked) {
                if (!Applying()) UserChecked(dialog, id, checked);
            });
            built.button = check;
            built.widget = check;
            break;
        }
        case ControlKind::GroupBox: built.widget = new QGroupBox(text, face); break;
        case ControlKind::Text:
            built.label = new QLabel(text, face);
            built.widget = built.label;
            break;
        case ControlKind::Icon: {
            auto* label = new QLabel(face);
            QIcon icon = QApplication::windowIcon();
            if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
            const int side = std::max(16, std::min(32, std::max(state.placed.width(), state.placed.height())));
            label->setPixmap(icon.pixmap(side, side));
            built.widget = label;
            break;
        }
        case ControlKind::Edit: {
            auto* line = new QLineEdit(text, face);
            QObject::connect(line, &QLineEdit::textEdited, line, [dialog, id](const QString& now) {
                if (!Applying()) UserTypedText(dialog, id, now.toStdString());
            });
            line->installEventFilter(new ControlKeys(dialog, id, state.desc.kind, line));
            built.line = line;
            built.widget = line;
            break;
        }
        case ControlKind::TextArea: {
            auto* area = new QPlainTextEdit(face);
            area->setReadOnly(true);
            area->setUndoRedoEnabled(false);
            area->setLineWrapMode(QPlainTextEdit::NoWrap);
            area->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            area->installEventFilter(new ControlKeys(dialog, id, state.desc.kind, area));
            if (!state.desc.showsStart) KeepFollowingTheEnd(area);
            built.area = area;
            built.widget = area;
            break;
        }
        case ControlKind::DropDown: {
            auto* combo = new QComboBox(face);
            combo->setEditable(state.desc.editable);
            combo->setInsertPolicy(QComboBox::NoInsert);
            QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [dialog, id](int index) {
                if (!Applying()) UserSelected(dialog, id, index);
            });
            if (QLineEdit* line = combo->lineEdit()) {
                QObject::connect(line, &QLineEdit::textEdited, line, [dialog, id](const QString& now) {
                    if (!Applying()) UserTypedText(dialog, id, now.toStdString());
                });
            }
            combo->installEventFilter(new ControlKeys(dialog, id, state.desc.kind, combo));
            built.combo = combo;
            built.widget = combo;
            break;
        }
        case ControlKind::Table: return BuildTable(dialog, state, face);
        case ControlKind::ListChooser: return BuildChooser(dialog, state, face);
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(face);
            bar->setTextVisible(true);
            built.progress = bar;
            built.widget = bar;
            break;
        }
    }
    return built;
}

}  // namespace

void QtBackend::BuildDialogControls(WindowRecord& window, DialogWidget& dialog) {
    QtWindow* native = NativeOf(window);
    if (!native) return;
    Guard guard;
    native->controls.clear();
    native->controls.resize(window.controls.size());
    const WindowHandle handle = window.handle;
    for (size_t index = 0; index < window.controls.size(); ++index) {
        ControlState& state = window.controls[index];
        bool focusHere = false;
        QtControl built = BuildControl(handle, state, dialog.client, focusHere);
        if (!built.widget) continue;
        QRect area = QRectOf(state.placed);
        if (state.desc.kind == ControlKind::Icon) area.setSize(area.size().expandedTo(QSize(32, 32)));
        built.widget->setGeometry(area);
        if (state.desc.kind == ControlKind::GroupBox) built.widget->lower();
        if (focusHere) built.widget->setFocus();
        native->controls[index] = built;
        ShowAll(native->controls[index], state);
        if (state.desc.kind == ControlKind::ListChooser) {
            const int32_t id = state.desc.id;
            QListWidget* list = native->controls[index].list;
            QLineEdit* filter = native->controls[index].line;
            QObject::connect(list, &QListWidget::currentRowChanged, list, [handle, id, list](int row) {
                ReportChooserRow(handle, id, list, row);
                ReshowChooser(handle, id);
            });
            QObject::connect(list, &QListWidget::itemDoubleClicked, list, [handle, id]() {
                if (!Applying()) UserActivated(handle, id);
            });
            QObject::connect(filter, &QLineEdit::textEdited, filter, [handle, id](const QString& now) {
                if (Applying()) return;
                UserTypedText(handle, id, now.toStdString());
                ReshowChooser(handle, id);
            });
        }
    }
    if (window.dialog->sizingBorder) dialog.setMinimumSize(window.designedWidth, window.designedHeight);
}

void QtBackend::ControlChanged(WindowRecord& dialog, ControlState& control, const ControlUpdate& update) {
    QtWindow* native = NativeOf(dialog);
    if (!native || dialog.controls.empty()) return;
    const size_t index = static_cast<size_t>(&control - dialog.controls.data());
    if (index >= native->controls.size()) return;
    Guard guard;
    Show(native->controls[index], control, update);
}

void QtBackend::PlaceControlWidgets(WindowHandle handle, int32_t width, int32_t height) {
    WindowRecord* window = FindWindow(handle);
    QtWindow* native = window ? NativeOf(*window) : nullptr;
    if (!native) return;
    const int32_t dx = width - window->designedWidth, dy = height - window->designedHeight;
    for (size_t index = 0; index < window->controls.size() && index < native->controls.size(); ++index) {
        QWidget* widget = native->controls[index].widget;
        const ControlState& state = window->controls[index];
        if (widget && state.desc.kind != ControlKind::Icon) widget->setGeometry(QRectOf(AnchoredRect(state, dx, dy)));
    }
}

}  // namespace platform::detail

// Dialogs with Qt: the modal run, message boxes, the file choosers and the
// built-in plain-text editor (the controls are in QtControls.cpp).
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/RegularFile.h"
#include "platform/qt/QtInternal.h"

namespace platform::detail {
namespace {

// Room a window manager's title bar takes beside the caption: the window
// icon and the minimise, maximise and close buttons with their padding.
constexpr int kTitleBarExtras = 140;

// Qt sizes a message box to its text and buttons only, so a caption longer
// than a short text ("SaveMap" over "Couldn't save map") is cut short in the
// title bar. The caption names the failed operation; the box is widened so
// that it can be read.
void WidenForCaption(QMessageBox& box, const QString& caption) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);  // title bars commonly draw their caption bold
    const QMargins margins = grid->contentsMargins();
    const int wanted =
        QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarExtras - margins.left() - margins.right();
    if (wanted <= 0) return;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

void QtBackend::MessageBox(WindowHandle owner, const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    TopWidgetOf(owner));
    WidenForCaption(box, box.windowTitle());
    box.exec();
}

BoxAnswer QtBackend::AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, TopWidgetOf(owner));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    WidenForCaption(box, box.windowTitle());
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return BoxAnswer::Yes;
    if (answer == QMessageBox::No) return BoxAnswer::No;
    return BoxAnswer::Cancel;  // Cancel, Escape and the close box
}

void QtBackend::RunModal(WindowRecord& window, const WindowProc&) {
    WindowHandle handle = window.handle;
    std::shared_ptr<WindowRecord> keep = FindWindowShared(handle);
    QtWindow* native = NativeOf(window);
    if (!native || !native->dialog) {
        keep->modalEnded = true;
        return;
    }
    QPointer<DialogWidget> dialog = native->dialog;
    dialog->setModal(true);
    // exec() returns when EndModalDialog calls done(); anything else that
    // ends the loop (the dialog going away) ends the dialog too.
    while (!keep->modalEnded && dialog) {
        dialog->exec();
        if (!dialog || !FindWindow(handle)) break;
    }
    if (!keep->modalEnded) {
        keep->modalEnded = true;
        keep->modalResult = 0;
    }
}

void QtBackend::ModalEnded(WindowRecord& window) {
    QtWindow* native = NativeOf(window);
    if (native && native->dialog) native->dialog->done(window.modalResult);
}

std::optional<std::string> QtBackend::ChooseFile(const FileChooserRequest& request, int32_t& chosenFilter) {
    QFileDialog chooser(TopWidgetOf(request.owner), QString::fromStdString(request.title));
    // The widget-based dialog filters without regard to case, as the
    // patterns here expect ("*.vsp" shows "E1M1.VSP").
    chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    chooser.setFileMode(QFileDialog::AnyFile);
    if (request.style == ChooserStyle::Save) {
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // A label may carry its own "(*.VSP)"; the pattern given is the one
    // that filters. Qt filters by what the parentheses of the label hold, so
    // a label naming the same pattern (in any case: this dialog ignores case)
    // is shown exactly as given, and any other label gets the pattern. Every
    // filter offered filters by that one pattern.
    const QString pattern = QString::fromStdString(request.pattern.empty() ? std::string("*") : request.pattern);
    auto filterOf = [&pattern](const std::string& text) {
        const QString given = QString::fromStdString(text);
        QString label = given;
        QString named;
        const int paren = label.lastIndexOf('(');
        if (paren > 0) {
            if (label.endsWith(')')) named = label.mid(paren + 1, label.size() - paren - 2).trimmed();
            label = label.left(paren).trimmed();
        }
        if (label.isEmpty()) label = QStringLiteral("Files");
        if (paren > 0 && named.compare(pattern, Qt::CaseInsensitive) == 0) return given;
        return label + " (" + pattern + ")";
    };
    QStringList filters;
    filters << filterOf(request.filterLabel);
    for (const std::string& more : request.moreFilterLabels) filters << filterOf(more);
    chooser.setNameFilters(filters);
    if (!request.defaultExtension.empty()) chooser.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // Where it starts by itself: the folder the last chooser was left in.
    const QString usual = chooser.directory().absolutePath();
    if (!request.startFolder.empty()) chooser.setDirectory(QString::fromStdString(request.startFolder));
    if (!request.fileName.empty()) chooser.selectFile(QString::fromStdString(request.fileName));
    const bool accepted = chooser.exec() == QDialog::Accepted;
    chosenFilter = static_cast<int32_t>(std::max<qsizetype>(0, filters.indexOf(chooser.selectedNameFilter())));
    const QStringList files = accepted ? chooser.selectedFiles() : QStringList();
    // A folder asked for (a compile's cache folder, say) is where this
    // chooser started, not where every later one that asks for none does.
    if (!request.startFolder.empty()) chooser.setDirectory(usual);
    if (files.isEmpty()) return std::nullopt;
    return files.first().toStdString();
}

namespace {

// A plain-text editor for one file, modal, with Save and Close.
bool RunBuiltInEditor(const std::string& path) {
    QString file = QString::fromStdString(path);
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(file);
    dialog.resize(640, 480);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    text->setFont(fixed);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout();
    auto* save = new QPushButton(QStringLiteral("&Save"), &dialog);
    auto* close = new QPushButton(QStringLiteral("&Close"), &dialog);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Read as every file is read: a pipe or device under the name is not waited on.
    if (std::FILE* input = OpenRegularFile(path.c_str())) {
        QByteArray bytes;
        char chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, input)) > 0) bytes.append(chunk, static_cast<qsizetype>(got));
        std::fclose(input);
        text->setPlainText(QString::fromLocal8Bit(bytes));
    }
    // A file that does not exist yet starts empty and is created on Save.
    text->document()->setModified(false);

    auto doSave = [&]() -> bool {
        QSaveFile output(file);
        QByteArray bytes = text->toPlainText().toLocal8Bit();
        if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.commit()) {
            QMessageBox::warning(&dialog, QStringLiteral("Save"),
                                 QStringLiteral("Could not write %1: %2").arg(file, output.errorString()));
            return false;
        }
        text->document()->setModified(false);
        return true;
    };
    QObject::connect(save, &QPushButton::clicked, &dialog, [&]() { doSave(); });
    QObject::connect(close, &QPushButton::clicked, &dialog, [&]() { dialog.reject(); });
    for (;;) {
        dialog.exec();
        if (!text->document()->isModified()) break;
        auto answer =
            QMessageBox::question(&dialog, QStringLiteral("Close"), QStringLiteral("Save the changes to %1?").arg(file),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Discard) break;
        if (answer == QMessageBox::Save && doSave()) break;
    }
    return true;
}

}  // namespace

bool QtBackend::EditTextFile(const std::string& path) {
    if (std::optional<std::string> editor = ExternalEditor()) {
        if (SpawnEditorAndWait(*editor, path)) return true;
    }
    return RunBuiltInEditor(path);
}

}  // namespace platform::detail

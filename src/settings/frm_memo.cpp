/*
 * A modeless dialog, built in code, that edits one row of the table Memos chosen by Kennummer.
 * ShowMemo shows the window, reads the row and keeps both its number and its text. Every way of
 * closing goes through closeEvent: the close button, the title bar and Esc through reject. Unless
 * all windows are being unloaded, closeEvent refuses the close and runs Form_Unload instead.
 * Form_Unload writes a changed text in a transaction and hides the window, so the object lives on
 * until the program ends or resetMemoWindow.
 */
#include "settings/frm_memo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/query_helpers.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "output/print_failure.h"
#include "platform/db/database.h"
#include "platform/print/output_printer.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/single_window.h"
#include "refdata/reference_model.h"

namespace settings {

FrmMemo::FrmMemo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMemo"));
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    tbMemo = new QPlainTextEdit(this);
    tbMemo->setObjectName(QStringLiteral("tbMemo"));
    tbMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    tbMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tbMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(tbMemo);
    auto* buttons = new QHBoxLayout;
    btnPrint = new QPushButton(this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    btnPrint->setAutoDefault(false);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(420, 300);
    connect(btnClose, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnClose_Click(); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnPrint_Click(); }); });
    // Every change of the text, typed or pasted, goes through the length check.
    connect(tbMemo, &QPlainTextEdit::textChanged, this, [this] { limitLength(); });
}

FrmMemo::~FrmMemo() = default;

void FrmMemo::Form_Load() {
    btnClose->setText(core::LoadText(320));
    btnPrint->setToolTip(core::LoadText(274));
}

// Cuts a text longer than kMemoMaxLength (512) UTF-16 units down to its first 512. A 600-character
// paste keeps its first 512 characters.
void FrmMemo::limitLength() {
    const QString text = tbMemo->toPlainText();
    if (text.size() <= kMemoMaxLength)
        return;
    // The blocker keeps setPlainText from sending textChanged again and re-entering this method.
    const QSignalBlocker quiet(tbMemo);
    tbMemo->setPlainText(text.left(kMemoMaxLength));
    // setPlainText moves the cursor to the start, so it is put back at the end, where the typing
    // went on.
    tbMemo->moveCursor(QTextCursor::End);
}

void FrmMemo::ShowMemo(int MemoType) {
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    tbMemo->setFocus();
    // Only the company header sets a title; for any other type the window keeps the title it had.
    if (MemoType == kMemoCompanyHeader)
        setWindowTitle(core::LoadText(341));
    // memoType_ is kept so that Form_Unload writes back to the same row it read.
    memoType_ = MemoType;
    loadedText_ = core::GetFieldValue(QStringLiteral("Memos"), QStringLiteral("Notizen"),
                                      QStringLiteral("Kennummer = %1").arg(MemoType), QString(),
                                      vb::Variant(QString()))
                      .toString();
    // loadedText_ is the baseline that Form_Unload compares against to decide whether anything is
    // written.
    tbMemo->setPlainText(loadedText_);
}

void FrmMemo::btnClose_Click() {
    close();
}

void FrmMemo::btnPrint_Click() {
    const std::shared_ptr<print::PrintSurface> printer = print::openOutputPrinter();
    printer->setFontSize(core::gPrintFontSize);
    // Prints the current box text, even when it has not been saved yet.
    output::PrintStep([&] { printer->print(tbMemo->toPlainText()); });
    output::EndPrintJob(*printer);
}

bool FrmMemo::Form_Unload() {
    ui::gLastFormName = QStringLiteral("FRMMEMO");
    // When the database cannot be used, Form_Unload returns before hiding. Because closeEvent has
    // already ignored the close, the window stays open with its text.
    if (!core::gDB_Open_Temp())
        return false;
    const QString text = tbMemo->toPlainText();
    if (text != loadedText_) {
        try {
            db::Transaction write(core::gDB);
            core::gDB.execute(QStringLiteral("UPDATE Memos SET Notizen = ? WHERE Kennummer = ?;"),
                              {vb::Variant(text), vb::Variant::fromLong(memoType_)});
            // No row was updated, so the memo row does not exist yet and is inserted with the same
            // number and text.
            if (core::gDB.recordsAffected() == 0) {
                core::gDB.execute(
                    QStringLiteral("INSERT INTO Memos (Kennummer, Notizen) VALUES (?, ?);"),
                    {vb::Variant::fromLong(memoType_), vb::Variant(text)});
            }
            write.commit();
            // The baseline moves only after the commit. After an error it keeps the old text, so
            // the next closing tries to write again.
            loadedText_ = text;
        } catch (const std::exception& error) {
            ui::MsgBox(QString::fromUtf8(error.what()), ui::vbExclamation);
        }
    }
    // The global company header takes the text in the box, whether or not the write above
    // succeeded.
    if (memoType_ == kMemoCompanyHeader)
        refdata::gReferenceModel.gCompanyHeader = text;
    hide();
    return true;
}

void FrmMemo::closeEvent(QCloseEvent* event) {
    if (ui::gUnloadingAll) {
        event->accept();
        return;
    }
    // The close is ignored so that Qt does not close the window; Form_Unload decides, and hides
    // the window itself.
    event->ignore();
    ui::guarded([this] { Form_Unload(); });
}

// Esc is routed through close, so it saves like any other closing instead of QDialog's plain hide.
void FrmMemo::reject() {
    close();
}

FrmMemo& frmMemo() {
    return ui::SingleWindow<FrmMemo>::get(ui::WindowStart::Registered, &FrmMemo::Form_Load);
}

void resetMemoWindow() {
    ui::SingleWindow<FrmMemo>::destroy();
}

}  // namespace settings

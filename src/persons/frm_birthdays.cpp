/*
 * Shows the persons whose birthdays fall within a chosen number of days from today. The
 * constructor builds the grid, sets the texts and wires each control to a handler run inside
 * ui::guarded. ShowBirthdays clamps the day count, brings the box into line with it, and fills the
 * list with items that carry their Kennummer. It also remembers the count in shownDays_, which the
 * take-over button uses. The box, the step buttons and Enter all pass their count through
 * ClampBirthdayDays. The window is a single instance that is deleted when closed.
 */
#include "persons/frm_birthdays.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/control_colors.h"
#include "persons/birthday_list.h"
#include "persons/frm_adressen.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/single_window.h"
#include "platform/vb/clock.h"
#include "platform/vb/val.h"

namespace persons {

FrmBirthdays::FrmBirthdays(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmBirthdays"));
    ui::registerForm(this);
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    tbDays = new QLineEdit(this);
    tbDays->setObjectName(QStringLiteral("tbDays"));
    tbDays->setAlignment(Qt::AlignRight);
    // The filter on tbDays catches Enter and focus-in, both handled in eventFilter.
    tbDays->installEventFilter(this);
    btnDaysStep[0] = new QPushButton(QStringLiteral("+"), this);
    btnDaysStep[1] = new QPushButton(QStringLiteral("-"), this);
    editor::setBackColor(btnDaysStep[0], 0x00FFC0C0);
    editor::setBackColor(btnDaysStep[1], 0x00FF8080);
    listGeburtstage = new QListWidget(this);
    listGeburtstage->setObjectName(QStringLiteral("listGeburtstage"));
    editor::setForeColor(Label1[2], 0x00404040);
    cmdPassData = new QPushButton(QStringLiteral("»"), this);
    cmdPassData->setObjectName(QStringLiteral("cmdPassData"));
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    layout->addWidget(Label1[0], 0, 0);
    layout->addWidget(tbDays, 0, 1);
    layout->addWidget(btnDaysStep[0], 0, 2);
    layout->addWidget(btnDaysStep[1], 0, 3);
    layout->addWidget(Label1[1], 0, 4);
    layout->addWidget(listGeburtstage, 1, 0, 1, 5);
    layout->addWidget(Label1[2], 2, 0, 1, 5);
    layout->addWidget(cmdPassData, 3, 0);
    layout->addWidget(cmdOK, 3, 4);

    setWindowTitle(core::LoadText(1400));
    Label1[0]->setText(core::LoadText(164) + QLatin1Char(' ') + core::LoadText(1401));
    Label1[1]->setText(core::LoadText(427));
    Label1[2]->setText(core::LoadText(1402));
    cmdPassData->setToolTip(core::LoadText(1319));
    cmdOK->setText(core::LoadText(149));

    // Each lambda captures the button index by value, so each button reports its own index.
    for (int i = 0; i < 2; ++i)
        connect(btnDaysStep[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([this, i] { btnDaysStep_Click(i); }); });
    connect(listGeburtstage, &QListWidget::itemDoubleClicked, this,
            [this] { ui::guarded([this] { listGeburtstage_DblClick(); }); });
    connect(cmdPassData, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { cmdPassData_Click(); }); });
    // OK closes the window, and DeleteOnClose in frmBirthdays releases it.
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
}

void FrmBirthdays::ShowBirthdays(int Days) {
    core::RunPendingEvents();
    shownDays_ = ClampBirthdayDays(Days);
    // The box is touched only while visible. It is rewritten only when its numeric value differs,
    // so text such as "7 days" stays as typed when the count is 7. Focus then returns to the box.
    if (tbDays->isVisible()) {
        if (static_cast<int>(vb::Val(tbDays->text())) != shownDays_)
            tbDays->setText(QString::number(shownDays_));
        tbDays->setFocus();
    }
    listGeburtstage->clear();
    if (!core::gDB_Open_Temp())
        return;
    for (const BirthdayEntry& entry : ReadBirthdays(core::gDB, vb::Date(), shownDays_)) {
        auto* item = new QListWidgetItem(entry.line, listGeburtstage);
        // The Kennummer kept in UserRole is what a double-click opens.
        item->setData(Qt::UserRole, entry.Kennummer);
    }
}

// Index 0 is "+" and index 1 is "-". The typed text is rounded, stepped and clamped, so "6.6" with
// "+" becomes 8.
void FrmBirthdays::btnDaysStep_Click(int Index) {
    const double typed = vb::Val(tbDays->text());
    const int days =
        ClampBirthdayDays(static_cast<qint64>(std::round(typed)) + (Index == 0 ? 1 : -1));
    tbDays->setText(QString::number(days));
    ShowBirthdays(days);
}

void FrmBirthdays::tbDays_Enter() {
    // A non-finite value gives 0. The value is held to -1 through 1000 before the cast to qint64,
    // so for example "1e30" becomes 1000 before ClampBirthdayDays applies.
    const double typed = vb::Val(tbDays->text());
    // A typed count is held to the year like the buttons hold it.
    ShowBirthdays(ClampBirthdayDays(
        std::isfinite(typed) ? static_cast<qint64>(std::clamp(std::round(typed), -1.0, 1000.0))
                             : 0));
}

void FrmBirthdays::listGeburtstage_DblClick() {
    // Without a current item nothing opens.
    QListWidgetItem* item = listGeburtstage->currentItem();
    if (item)
        frmAdressen().ShowAdresse(item->data(Qt::UserRole).toInt());
}

// An empty list does nothing. The condition uses shownDays_, not the box text, so it matches the
// list shown even after the box was edited.
void FrmBirthdays::cmdPassData_Click() {
    if (listGeburtstage->count() == 0)
        return;
    // The list's own condition, not a statement with every id in it.
    frmAdressen().ShowSimilarRecordsX(BirthdayListCondition(vb::Date(), shownDays_), -1, false);
}

void FrmBirthdays::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Enter in tbDays is consumed and not passed on. Focus-in selects the whole text. Every other
// event takes the default path.
bool FrmBirthdays::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tbDays) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui::guarded([this] { tbDays_Enter(); });
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            core::SelectAllText(tbDays);
        }
    }
    return QWidget::eventFilter(watched, event);
}

FrmBirthdays& frmBirthdays() {
    return ui::SingleWindow<FrmBirthdays>::get(ui::WindowStart::DeleteOnClose);
}

void ShowBirthdayList(int days) {
    FrmBirthdays& window = frmBirthdays();
    // The window is shown before it is filled, so tbDays is visible when ShowBirthdays checks it.
    core::ShowFormRestored(&window);
    window.ShowBirthdays(days);
}

}  // namespace persons

// The appointment window's side commands: text blocks for the notes, the appointment as
// text on the clipboard and as the values of a letter, its change history, the help page of the tab
// shown and the jump to its day in the calendar window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "calendar/frm_terminliste.h"
#include "config/frm_resourcen.h"
#include "core/admin_lock.h"
#include "core/help_topics.h"
#include "core/pending_events.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/frm_terminsuche.h"
#include "output/word_export.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// Holds the appointment window's side commands. connectSideCommands wires the buttons, and
// MouseHook event filters route mouse events of the text-block button and the modified-date label.
// The text-block list opens on a left or middle release and is edited on a right release after the
// admin password; choosing an entry appends it to the notes. TerminClipboardText and WordValues
// both read the date and time fields and TickedMethodNames. WordValues also reads core::gPerson
// and groups the ticked resource boxes by type. kLineEnd is the CR LF that ends each line of the
// clipboard text.
const QString kLineEnd = QStringLiteral("\r\n");

// Calls back on one kind of mouse event of a control, with the button concerned; the
// release of the right button is kept from the control.
class MouseHook : public QObject {
  public:
    // Parented to the control, so it is deleted with it.
    MouseHook(QWidget* control, QEvent::Type type, std::function<void(Qt::MouseButton)> onEvent)
        : QObject(control), type_(type), onEvent_(std::move(onEvent)) {
        control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returns true for every button but the left, so a right- or middle-button event of this
        // type never reaches the control. A left-button event reaches the control after the
        // callback.
        if (event->type() == type_) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            ui::guarded([&] { onEvent_(button); });
            return button != Qt::LeftButton;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QEvent::Type type_;
    std::function<void(Qt::MouseButton)> onEvent_;
};

}  // namespace

void FrmTerminsuche::connectSideCommands() {
    // A right click opens no context menu, which leaves the right-button release to the hook.
    btnTextbausteine->setContextMenuPolicy(Qt::PreventContextMenu);
    new MouseHook(btnTextbausteine, QEvent::MouseButtonRelease,
                  [this](Qt::MouseButton b) { btnTextbausteine_MouseUp(b); });
    new MouseHook(lbModifiedDate, QEvent::MouseButtonDblClick,
                  [this](Qt::MouseButton) { lbModifiedDate_DblClick(); });
    // A click, or a selection moved by the keys, chooses the block of the open list.
    const auto choose = [this] {
        // When a click also moves the current row, the row change inserts the block first and
        // hides the list. The click that follows then finds the list hidden and does nothing.
        if (!core::gIgnoreEvents && !listTextbausteine->isHidden())
            ui::guarded([this] { InsertTextbaustein(); });
    };
    connect(listTextbausteine, &QListWidget::itemClicked, this, choose);
    connect(listTextbausteine, &QListWidget::currentRowChanged, this, choose);
    connect(btnCopyToClipboard, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnCopyToClipboard_Click(); }); });
    connect(btnHelp, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnHelp_Click(); }); });
    connect(menuHelp, &QAction::triggered, this,
            [this] { ui::guarded([this] { btnHelp_Click(); }); });
    connect(btnShowDayTermine, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnShowDayTermine_Click(); }); });
}

void FrmTerminsuche::Fill_TextbausteinList() {
    core::FillListFromTable(listTextbausteine, QStringLiteral("Textbausteine"),
                            QStringLiteral("Kennummer"), QStringLiteral("myText"), QString(), -1, 0,
                            QString(), true);
}

void FrmTerminsuche::btnTextbausteine_MouseUp(Qt::MouseButton Button) {
    core::RunPendingEvents();
    // Pending events run first. Left and middle toggle the list; right opens the text-block table
    // after the admin password.
    if (Button == Qt::LeftButton || Button == Qt::MiddleButton) {
        if (listTextbausteine->isVisible()) {
            listTextbausteine->hide();
            return;
        }
        listTextbausteine->show();
        listTextbausteine->raise();
        // Taking the focus makes the first entry current, which chooses nothing.
        const QSignalBlocker quiet(listTextbausteine);
        listTextbausteine->setFocus();
    } else if (Button == Qt::RightButton && core::CheckAdminPassword()) {
        config::frmResourcen().ShowRessources(
            QStringLiteral("Textbausteine"),
            core::LoadText(340, {QStringLiteral("%s"), core::LoadText(198)}));
    }
}

void FrmTerminsuche::InsertTextbaustein() {
    // Inserts only when the current item is also selected; the list is hidden in every case. The
    // trim removes the leading space when the notes were empty, so " Hello" becomes "Hello".
    if (const QListWidgetItem* chosen = listTextbausteine->currentItem();
        chosen != nullptr && chosen->isSelected())
        tbInfo->setPlainText((tbInfo->toPlainText() + QLatin1Char(' ') + chosen->text()).trimmed());
    listTextbausteine->hide();
}

QStringList FrmTerminsuche::TickedMethodNames() const {
    // Sorting by the top in twips puts the names in panel order rather than id order. Hidden boxes
    // and ids beyond gMethods are skipped.
    std::vector<std::pair<int, QString>> ticked;  // the box's place in the panel, the name
    for (const auto& [id, box] : methodBoxes_) {
        if (box->isChecked() && !box->isHidden() && id < refdata::gMethods.size())
            ticked.emplace_back(panelTopTwips(box), refdata::gMethods[id].Name);
    }
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& entry : ticked)
        names << entry.second;
    return names;
}

QString FrmTerminsuche::TerminClipboardText() const {
    // Lines: the date and time range, the patient, the type only when gCurrentTerminType is above
    // 1, the notes with LF turned into CR LF, and the ticked services. Each line ends with CR LF.
    QString text = tbDatum[0]->text() + QLatin1Char(' ') + tbZeit[0]->text() +
                   QStringLiteral(" - ") + tbDatum[1]->text() + QLatin1Char(' ') +
                   tbZeit[1]->text() + kLineEnd;
    text += btnPatient[0]->text() + QStringLiteral(" : ") + tbPatient->text() + kLineEnd;
    if (timeslot::gCurrentTerminType > 1)
        text += listTerminType->currentText() + kLineEnd;
    const QString notes = tbInfo->toPlainText();
    if (!notes.isEmpty())
        text += QString(notes).replace(QLatin1Char('\n'), kLineEnd) + kLineEnd;
    const QStringList methods = TickedMethodNames();
    if (!methods.isEmpty())
        text += btnUntersuchungen_Def->text() + QStringLiteral(": ") +
                methods.join(QStringLiteral(", ")) + kLineEnd;
    return text;
}

output::TerminWordValues FrmTerminsuche::WordValues() const {
    const core::PersonRec& person = core::gPerson;
    output::TerminWordValues v;
    v.CustomerName = person.Nachname + QStringLiteral(", ") + person.Vorname;
    // A company goes on its own line above the person's name.
    if (!person.Firma.isEmpty()) {
        v.CustomerName = person.Firma + QStringLiteral("\r\n") + v.CustomerName;
    }
    v.Street = person.Strasse;
    v.City = (person.PLZ + QLatin1Char(' ') + person.Ort).trimmed();
    v.Phone = (person.Telefon + QStringLiteral("   ") + person.Mobilfunk).trimmed();
    v.Date = tbDatum[0]->text();
    v.Time = tbZeit[0]->text() + QStringLiteral(" - ") + tbZeit[1]->text();
    std::array<QStringList, 4> kinds;
    // Resource types 0 to 3 fill executives, rooms, assistants and devices; a resource of any
    // other type is left out.
    for (int id = 0; id <= refdata::gResourceMax && id < refdata::gResources.size(); ++id) {
        const QCheckBox* box = chkDocRoom(id);
        const refdata::ResourceRec& resource = refdata::gResources[id];
        if (box != nullptr && box->isChecked() && !box->isHidden() &&
            resource.Type < kinds.size()) {
            kinds[resource.Type] << resource.Name;
        }
    }
    v.Executives = kinds[0].join(QStringLiteral(", "));
    v.Rooms = kinds[1].join(QStringLiteral(", "));
    v.Assistants = kinds[2].join(QStringLiteral(", "));
    v.Devices = kinds[3].join(QStringLiteral(", "));
    v.Treatments = TickedMethodNames().join(QStringLiteral(", "));
    // The type is filled in only when the chosen item's data is above 1.
    if (listTerminType->currentIndex() >= 0 &&
        listTerminType->currentData(core::kItemDataRole).toInt() > 1) {
        v.Type = listTerminType->currentText();
    }
    // The note box keeps line feeds; the letter takes CR LF as its line break.
    v.Info = tbInfo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    v.Editor = listBearbeiter->currentText();
    return v;
}

void FrmTerminsuche::btnCopyToClipboard_Click() {
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is cleared before the new text is set, and a message confirms the copy.
    clipboard->clear();
    clipboard->setText(TerminClipboardText());
    ui::MsgBox(core::LoadText(2021));
}

void FrmTerminsuche::lbModifiedDate_DblClick() {
    // Only with the change log enabled and for a saved appointment, one with an id above 0. The id
    // goes into the table text as a number.
    if (!core::gChangeLogEnabled || TerminId <= 0)
        return;
    const QString id = QString::number(TerminId);
    config::frmResourcen().ShowRessources(
        QStringLiteral("tbl_termin_changelog WHERE tcl_termin_id = ") + id +
            QStringLiteral(" ORDER BY tcl_datum DESC;"),
        QStringLiteral("Change history for appointment ") + id);
}

// Tab 0 picks its topic from SSTab2. Any other tab gives an empty topic, for which btnHelp_Click
// shows nothing.
QString FrmTerminsuche::HelpTopicOfTabs() const {
    switch (SSTab1->currentIndex()) {
        case 0:
            switch (SSTab2->currentIndex()) {
                case 0:
                    return QStringLiteral("Termindetails.htm");
                case 1:
                    return QStringLiteral("Alarm.htm");
                default:
                    return {};
            }
        case 1:
            return QStringLiteral("Terminsuche.htm");
        case 2:
            return QStringLiteral("ReserveCorrect.htm");
        default:
            return {};
    }
}

void FrmTerminsuche::btnHelp_Click() {
    const QString topic = HelpTopicOfTabs();
    if (!topic.isEmpty())
        core::ShowHelpTopic(topic);
}

void FrmTerminsuche::btnShowDayTermine_Click() {
    const QString day = tbDatum[0]->text();
    // Only a field holding a date opens the day; the window then hides.
    if (!vb::IsDate(vb::Variant(day)))
        return;
    calendar::frmTerminliste().ShowDay(day);
    hide();
}

}  // namespace editor

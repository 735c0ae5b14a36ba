#include "calendar/hand_over.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "calendar/frm_terminliste.h"
#include "core/admin_lock.h"
#include "core/file_failure_text.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/os/local_instance.h"

namespace calendar {

namespace {

// A text of the string tables with its placeholders filled.
QString text(int id, const QStringList& replacements = {}) {
    return core::LoadText(id, replacements);
}

// The desk's box: what the desk holds (desk_entries.h), the newest on top.
class HandOverDesk : public QDialog {
  public:
    explicit HandOverDesk(QWidget* calendar) : QDialog(calendar) {
        setObjectName(QStringLiteral("HandOverDesk"));
        setWindowTitle(text(4440));
        setWindowModality(Qt::NonModal);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        entries_ = new QVBoxLayout(list);
        entries_->addStretch();
        scroll->setWidget(list);
        layout->addWidget(scroll);
        auto* close = new QPushButton(text(149), this);
        close->setObjectName(QStringLiteral("close"));
        close->setAutoDefault(false);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(close);
        layout->addLayout(buttons);
        for (const DeskEntry& entry : DeskEntries())
            add(entry);
    }

    // Shows the entry held with the id: where the box shows it already (a record sent again
    // joins its question), the box comes up as it is.
    void present(quint64 id) {
        if (!shown_.contains(id)) {
            const std::optional<DeskEntry> entry = DeskEntryWith(id);
            if (!entry)
                return;
            add(*entry);
        }
        showBeside();
    }

  protected:
    // Closed, the box lets go of what it held; it shows again with the next.
    void reject() override {
        ForgetDeskEntries();
        shown_.clear();
        while (entries_->count() > 1) {  // the stretch below the entries stays
            QWidget* entry = entries_->itemAt(0)->widget();
            entries_->removeWidget(entry);
            entry->deleteLater();
        }
        QDialog::reject();
    }

  private:
    void add(const DeskEntry& entry) {
        QWidget* shown =
            entry.question ? questionEntry(entry.id, *entry.question) : refusalEntry(entry.refusal);
        shown_.insert(entry.id, shown);
        entries_->insertWidget(0, shown);
    }

    QWidget* questionEntry(quint64 id, const HandOverQuestion& question) {
        auto* entry = new QFrame;
        entry->setObjectName(QStringLiteral("question"));
        entry->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(entry);
        auto* heading = new QLabel(question.text);
        heading->setObjectName(QStringLiteral("text"));
        heading->setWordWrap(true);
        layout->addWidget(heading);
        // The readings side by side: a row for each code page, a column for each value.
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(text(4453)), 0, 0);
        for (qsizetype c = 0; c < question.columns.size(); ++c)
            grid->addWidget(new QLabel(question.columns[c]), 0, static_cast<int>(c) + 1);
        auto* choices = new QButtonGroup(entry);
        for (qsizetype r = 0; r < question.readings.size(); ++r) {
            const HandOverReading& reading = question.readings[r];
            auto* choice = new QRadioButton(reading.page);
            choice->setObjectName(QStringLiteral("reading%1").arg(r));
            choices->addButton(choice, static_cast<int>(r));
            const int row = static_cast<int>(r) + 1;
            grid->addWidget(choice, row, 0);
            for (qsizetype c = 0; c < reading.fields.size(); ++c) {
                auto* field = new QLabel(reading.fields[c]);
                field->setTextInteractionFlags(Qt::TextSelectableByMouse);
                grid->addWidget(field, row, static_cast<int>(c) + 1);
            }
        }
        layout->addLayout(grid);
        auto* keep = new QCheckBox(text(4444, {QStringLiteral("%s"), core::gSettingsFileRead}));
        keep->setObjectName(QStringLiteral("keep"));
        layout->addWidget(keep);
        auto* take = new QPushButton(text(4442));
        take->setObjectName(QStringLiteral("take"));
        take->setEnabled(false);
        take->setAutoDefault(false);
        auto* none = new QPushButton(text(4443));
        none->setObjectName(QStringLiteral("none"));
        none->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(take);
        buttons->addWidget(none);
        layout->addLayout(buttons);
        connect(choices, &QButtonGroup::idClicked, take, [take] { take->setEnabled(true); });
        connect(none, &QPushButton::clicked, this, [this, id] { remove(id); });
        connect(take, &QPushButton::clicked, this, [this, id, choices, keep] {
            takeReading(id, choices->checkedId(), keep->isChecked());
        });
        return entry;
    }

    static QWidget* refusalEntry(const QString& told) {
        auto* entry = new QLabel(told);
        entry->setObjectName(QStringLiteral("refusal"));
        entry->setWordWrap(true);
        entry->setFrameShape(QFrame::StyledPanel);
        entry->setMargin(6);
        entry->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return entry;
    }

    // Shows the box; where it was not shown yet, beside the calendar window.
    void showBeside() {
        const bool shown = isVisible();
        adjustSize();
        if (!shown)
            place();
        show();
    }

    // Right of the calendar window where the screen has room, else left of it, else inside it at
    // its lower right, below its menu bar.
    void place() {
        QWidget* calendar = parentWidget();
        if (calendar == nullptr || calendar->screen() == nullptr)
            return;
        const QRect screen = calendar->screen()->availableGeometry();
        const QRect frame = calendar->frameGeometry();
        const int below = calendar->mapToGlobal(QPoint(0, menuBottom(calendar))).y() + 1;
        // The box's frame is about the calendar's frame around its inner part.
        const QSize margins = frame.size() - calendar->geometry().size();
        const QSize size(
            std::min(sizeHint().width() + margins.width(), screen.width()),
            std::min(sizeHint().height() + margins.height(), screen.bottom() - below + 1));
        resize(size - margins);
        QPoint at;
        if (frame.right() + size.width() <= screen.right())
            at = QPoint(frame.right() + 1, std::max(frame.top(), screen.top()));
        else if (frame.left() - size.width() >= screen.left())
            at = QPoint(frame.left() - size.width(), std::max(frame.top(), screen.top()));
        else
            at = QPoint(
                std::min(frame.right(), screen.right()) - size.width() + 1,
                std::max(below, std::min(frame.bottom(), screen.bottom()) - size.height() + 1));
        move(at);
    }

    // The bottom of the calendar's menu bar, in its own coordinates; 0 where it has none.
    static int menuBottom(QWidget* calendar) {
        const auto* menu = calendar->findChild<QMenuBar*>();
        return menu != nullptr && menu->isVisible() ? menu->geometry().bottom() : 0;
    }

    // Takes an answered question off the desk, whose box closes once it holds nothing.
    void remove(quint64 id) {
        ForgetDeskEntry(id);
        if (QWidget* entry = shown_.take(id)) {
            entries_->removeWidget(entry);
            entry->hide();
            entry->deleteLater();
        }
        if (entries_->count() == 1)  // the stretch below the entries
            reject();
    }

    void takeReading(quint64 id, int chosen, bool keep) {
        const std::optional<DeskEntry> entry = DeskEntryWith(id);
        if (!entry || !entry->question || chosen < 0 || chosen >= entry->question->readings.size())
            return;
        const HandOverQuestion& question = *entry->question;
        const HandOverReading& reading = question.readings[chosen];
        if (keep && !core::CheckAdminPassword())
            return;  // the question stays
        remove(id);
        if (keep) {
            os::FileFailure failure;
            if (!core::KeepHandOverCodePage(reading.setting, failure))
                TellRefusedHandOver(text(
                    4445,
                    {QStringLiteral("%s1"),
                     QLatin1String(core::kHandOverCodePageKey) + QLatin1Char('=') + reading.setting,
                     QStringLiteral("%s2"), failure.path, QStringLiteral("%s3"),
                     core::FileFailureText(failure)}));
        }
        question.take(chosen);
    }

    QVBoxLayout* entries_ = nullptr;
    // The entries shown, by their id.
    QHash<quint64, QPointer<QWidget>> shown_;
};

// The desk of the calendar window loaded now; made where there is none.
HandOverDesk* desk() {
    static QPointer<HandOverDesk> open;
    if (!frmTerminlisteLoaded())
        return nullptr;
    if (open == nullptr || open->parentWidget() != &frmTerminliste())
        open = new HandOverDesk(&frmTerminliste());
    return open;
}

}  // namespace

void InstallHandOver(os::LocalInstance& instance) {
    instance.setRecordHandler([](const QString& record, const os::RecordReply& reply) {
        if (!frmTerminlisteLoaded()) {
            reply(QString::fromLatin1(os::kAnswerBusy));
            return;
        }
        frmTerminliste().HandOverRecord(record, reply);
    });
    instance.setRefusalListener([](const QString& reason) {
        TellRefusedHandOver(
            text(4392, {QStringLiteral("%s"), text(4399, {QStringLiteral("%s"), reason})}));
    });
}

void PutBeforeTheDesk(HandOverQuestion question) {
    const quint64 id = KeepDeskQuestion(std::move(question));
    if (HandOverDesk* open = desk())
        open->present(id);
}

void TellRefusedHandOver(const QString& told) {
    const quint64 id = KeepDeskRefusal(told);
    if (HandOverDesk* open = desk())
        open->present(id);
}

void ReopenHandOverDesk() {
    const QList<DeskEntry> held = DeskEntries();
    if (held.isEmpty())
        return;
    if (HandOverDesk* open = desk())
        open->present(held.last().id);
}

}  // namespace calendar

#pragma once

#include <QListWidget>
#include <QPlainTextEdit>
#include <QUrl>

#include "booking/documentation_rows.h"
#include "core/shell_open.h"
#include "editor/documentation_grid.h"
#include "editor/window_fixture.h"
#include "platform/os/shell.h"
#include "platform/ui/grid_view.h"

// The appointment window's test database with three documentation types (0 empty,
// 1 Diagnosis, 2 Treatment), a documents folder of its own and the desktop's open action
// recorded; helpers that use a documentation grid as the user does.
class DocumentationWindowTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        refdata::gDocTypeNames = {QString(), QStringLiteral("Diagnosis"),
                                  QStringLiteral("Treatment")};
        core::gDocumentsFolder = folder.path() + QStringLiteral("/Documents/");
        previousOpener = os::setUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        os::setUrlOpener(previousOpener);
        core::gDocumentsFolder.clear();
        EditorWindowTest::TearDown();
    }

    // A stored entry; its trd_id.
    qint32 addEntry(qint32 appointment, qint32 person, vb::OleDate date, int type,
                    const QString& text, const QString& file = QString()) {
        data.row(QStringLiteral("tbl_treatment_documentation"),
                 {{QStringLiteral("trd_appointment_id"), appointment},
                  {QStringLiteral("trd_customer_id"), person},
                  {QStringLiteral("trd_date"), vb::Variant::fromDate(date)},
                  {QStringLiteral("trd_type_id"), type},
                  {QStringLiteral("trd_text"), text},
                  {QStringLiteral("trd_filename"), file}});
        return ++lastEntry;
    }
    std::vector<booking::DocumentationEntry> stored(booking::DocumentationScope scope, qint32 id) {
        return booking::ReadDocumentationEntries(data.database(), scope, id);
    }

    static ui::GridModel& grid(editor::DocumentationGrid& d) {
        return d.GridDocumentation->model();
    }
    // A release of the mouse button over a cell.
    static void click(editor::DocumentationGrid& d, int row, int col, int button = 1) {
        grid(d).setMouseCell(row, col);
        if (button == 1) {
            grid(d).setRow(row);
            grid(d).setCol(col);
        }
        d.GridDocumentation_MouseUp(button);
    }
    // Opens the cell editor on a cell, types the text and ends with the key.
    static void type(editor::DocumentationGrid& d, int row, int col, const QString& text,
                     int key = Qt::Key_Return) {
        click(d, row, col);
        EXPECT_TRUE(d.tbDataEntry->isVisible());
        d.tbDataEntry->setPlainText(text);
        d.tbDataEntry_KeyUp(Qt::Key_A);
        d.tbDataEntry_KeyUp(key);
        EXPECT_FALSE(d.tbDataEntry->isVisible());
    }
    // Opens the type list on a row and chooses the type.
    static void chooseType(editor::DocumentationGrid& d, int row, int type) {
        click(d, row, d.ColType);
        EXPECT_TRUE(d.listDocumentationType->isVisible());
        d.listDocumentationType->setCurrentRow(type);
        d.listDocumentationType_MouseUp();
        EXPECT_FALSE(d.listDocumentationType->isVisible());
    }

    QTemporaryDir folder;
    QStringList opened;
    os::UrlOpener previousOpener;
    qint32 lastEntry = 0;
};

#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <vector>

// The colour pop-up: a small list of the colours of the colour table, opened next to the
// control to be coloured. The window that opened it last receives the chosen colour id
// (0 for no colour) once; closing the pop-up without a choice sends nothing.
namespace config {

// A window that opens the colour pop-up and receives the chosen colour id.
class ColorReceiver {
  public:
    virtual ~ColorReceiver() = default;
    virtual void Receive_SelectedColor(int myColor_Id) = 0;
};

// True while the pop-up is shown.
extern bool gColorPopupOpen;

class FrmColorSelector : public QWidget {
    Q_OBJECT

  public:
    explicit FrmColorSelector(QWidget* parent = nullptr);
    ~FrmColorSelector() override;

    // lbColorSelector[i] stands for colour id i; nullptr for ids without a colour text.
    std::vector<QLabel*> lbColorSelector;

    // Moves the pop-up's top left corner to the screen position (twips), shows it and
    // makes `caller` (a window that is also a ColorReceiver) the receiver of the choice.
    void ShowColor(QWidget* caller, int X, int Y);
    // A click on the label of a colour id: hides the pop-up and hands the id over.
    void lbColorSelector_Click(int Index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Form_Load();
    QPointer<QWidget> mCallerForm;
};

// The program's pop-up, created (with the colour table as it is now) on first use.
FrmColorSelector& frmColorSelector();
bool frmColorSelectorLoaded();

}  // namespace config

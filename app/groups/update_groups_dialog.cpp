#include "app/groups/update_groups_dialog.h"

#include <QCloseEvent>

#include "app/shell/quorvane.h"
#include "app/widgets/latin1.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

UpdateGroupsDialog::UpdateGroupsDialog(Quorvane& window) : QDialog(&window), window_(window) {
  setFont(window.font());  // a dialog is a window of its own: it does not inherit the font
  Build();
  Wire();
}

UpdateGroupsDialog::~UpdateGroupsDialog() {
  // The window's components outlive the dialog: take them out before its children are deleted.
  for (QWidget* component : std::initializer_list<QWidget*>{
           &window_.days, &window_.sec, &window_.thread, &window_.groups, &window_.mes}) {
    component->hide();
    component->setParent(nullptr);
  }
}

void UpdateGroupsDialog::Build() {
  setWindowTitle("Update groups");
  setModal(true);
  setFixedSize(318, 301);
  PlaceLabel(title_, *this, "Search for new newsgroups", {59, 3, 197, 23});
  title_.setFont(NamedFont("Serif", true, 15));
  PlaceField(window_.days, *this, "100", {16, 26, 40, 20}, FieldColours::kBlackOnWhite);
  PlaceLabel(days_label_, *this, "Enter the number of days to back track", {58, 25, 232, 23});
  PlaceField(window_.sec, *this, "10", {16, 49, 39, 21}, FieldColours::kBlackOnWhite);
  PlaceLabel(sec_label_, *this, "Server timeout (seconds)", {57, 49, 195, 23});
  PlaceField(window_.thread, *this, "15", {16, 73, 40, 23}, FieldColours::kBlackOnWhite);
  PlaceLabel(thread_label_, *this, "Number of simultainius conections ", {58, 72, 219, 23});
  PlaceLabel(found_label_, *this, "New groups found", {14, 95, 136, 21});
  PlaceList(window_.groups, *this, {16, 112, 282, 135}, ListColours::kBlackOnWhite);
  PlaceButton(find_groups_, *this, "Find groups", {15, 250, 90, 22});
  PlaceButton(stop_, *this, "Stop", {107, 250, 61, 22});
  PlaceButton(clear_, *this, "Clear", {169, 250, 61, 22});
  window_.mes.setParent(this);
  window_.mes.setGeometry(15, 275, 211, 23);
  window_.mes.Flush();  // the text it kept from the last opening
  PlaceButton(ok_, *this, "Ok", {236, 275, 63, 20});
  // Moving a widget to a new parent hides it; these belong to the window and were hidden then.
  for (QWidget* component : std::initializer_list<QWidget*>{
           &window_.days, &window_.sec, &window_.thread, &window_.groups, &window_.mes}) {
    component->show();
  }
}

void UpdateGroupsDialog::Wire() {
  // Workers read days and sec while they run; they get copies kept under the run's lock.
  connect(&window_.days, &QLineEdit::textChanged, this,
          [this](const QString& text) { window_.discovery.KeepDaysText(FromNumberField(text)); });
  connect(&window_.sec, &QLineEdit::textChanged, this, [this](const QString& text) {
    window_.discovery.KeepTimeoutText(FromNumberField(text));
  });
  connect(&find_groups_, &QPushButton::clicked, this, [this] { FindGroups(); });
  connect(&stop_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(&clear_, &QPushButton::clicked, this, [this] { ClearFound(); });
  connect(&ok_, &QPushButton::clicked, this, [this] { Ok(); });
}

void UpdateGroupsDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
}

void UpdateGroupsDialog::reject() {}

void UpdateGroupsDialog::FindGroups() {
  window_.newnews();  // empties the new-groups list box first, as one step with the new run
}

void UpdateGroupsDialog::Stop() {
  window_.discovery.Stop();
}

void UpdateGroupsDialog::ClearFound() {
  window_.groups.Clear();
}

}  // namespace orvandel

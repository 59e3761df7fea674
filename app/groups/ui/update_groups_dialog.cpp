/*
 * Lays out a fixed-size modal window around five widgets borrowed from Parts and passes its
 * buttons on to the discovery kept there. Construction sets the font, then runs Build, then Wire:
 * the defaults are thus written before the change handlers exist, and reach the discovery when
 * StartDiscovery reads the fields. From then on each edit is copied to the discovery as it is
 * typed. The destructor hands the borrowed widgets back, so the next opening can place them again.
 */
#include "app/groups/ui/update_groups_dialog.h"

#include <QCloseEvent>

#include <system_error>

#include "app/widgets/latin1.h"
#include "app/widgets/reader_names.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

// The list box and the label are declared ahead of discovery, so they are constructed before it is
// given them and destroyed after it. Moving discovery above them in the class would break both.
UpdateGroupsDialog::Parts::Parts(const LineSource& servers, Interaction& interaction,
                                 SharedEngine& engine, uint16_t nntp_port, std::string master_list,
                                 QWidget& download_hint, std::string history_file)
    : discovery(servers, newGroupsList, discoveryStatusLabel, engine, nntp_port,
                std::move(history_file)),
      interaction_(interaction),
      master_list_(std::move(master_list)),
      download_hint_(download_hint) {}

void UpdateGroupsDialog::Parts::StartDiscovery() {
  try {
    discovery.Start(FromNumberField(daysField.text()), FromNumberField(timeoutField.text()),
                    FromNumberField(connectionsField.text()));
  } catch (const std::system_error& error) {
    // Caught here because this runs inside a button's clicked handler, and Qt does not support
    // exceptions passing through its signal delivery.
    interaction_.ShowMessage(ThreadRefusedMessage(error));
  }
}

UpdateGroupsDialog::UpdateGroupsDialog(QWidget& window, Parts& parts)
    : QDialog(&window), parts_(parts) {
  setFont(window.font());  // a dialog is a window of its own: it does not inherit the font
  Build();
  Wire();
}

UpdateGroupsDialog::~UpdateGroupsDialog() {
  // The parts outlive the dialog: take them out before its children are deleted.
  for (QWidget* component : std::initializer_list<QWidget*>{
           &parts_.daysField, &parts_.timeoutField, &parts_.connectionsField, &parts_.newGroupsList,
           &parts_.discoveryStatusLabel}) {
    component->hide();
    // QWidget's destructor deletes the children it still has. These five are members of Parts, not
    // heap objects, so each must have left the dialog by then. The dialog's own labels and buttons
    // need no such step: as members they go before the QDialog base does.
    component->setParent(nullptr);
  }
}

void UpdateGroupsDialog::Build() {
  setWindowTitle("Update groups");
  setModal(true);
  // Positions below are absolute and must fit this size: the status label reaches down to 275 + 23
  // = 298 of 301, and "Ok" reaches right to 236 + 63 = 299 of 318.
  setFixedSize(318, 301);
  StyleDialog(*this);
  PlaceLabel(title_, *this, "Search for new newsgroups", {59, 3, 197, 23});
  title_.setFont(NamedFont("Serif", true, 15));
  PlaceField(parts_.daysField, *this, "100", {16, 26, 40, 20}, FieldColours::kBlackOnWhite);
  PlaceLabel(days_label_, *this, "Enter the number of days to back track", {58, 25, 232, 23});
  PlaceField(parts_.timeoutField, *this, "10", {16, 49, 39, 21}, FieldColours::kBlackOnWhite);
  PlaceLabel(sec_label_, *this, "Server timeout (seconds)", {57, 49, 195, 23});
  PlaceField(parts_.connectionsField, *this, "15", {16, 73, 40, 23}, FieldColours::kBlackOnWhite);
  PlaceLabel(thread_label_, *this, "Number of simultainius conections ", {58, 72, 219, 23});
  PlaceLabel(found_label_, *this, "New groups found", {14, 95, 136, 21});
  PlaceList(parts_.newGroupsList, *this, {16, 112, 282, 135}, ListColours::kBlackOnWhite);
  PlaceButton(find_groups_, *this, "Find groups", {15, 250, 90, 22});
  PlaceButton(stop_, *this, "Stop", {107, 250, 61, 22});
  PlaceButton(clear_, *this, "Clear", {169, 250, 61, 22});
  parts_.discoveryStatusLabel.setParent(this);
  parts_.discoveryStatusLabel.setGeometry(15, 275, 211, 23);
  SetColours(parts_.discoveryStatusLabel, QColor(Qt::black), std::nullopt);
  parts_.discoveryStatusLabel.Flush();  // the text it kept from the last opening
  PlaceButton(ok_, *this, "Ok", {236, 275, 63, 20});
  // Moving a widget to a new parent hides it; the parts were hidden then.
  for (QWidget* component : std::initializer_list<QWidget*>{
           &parts_.daysField, &parts_.timeoutField, &parts_.connectionsField, &parts_.newGroupsList,
           &parts_.discoveryStatusLabel}) {
    component->show();
  }
  NameByCaption(days_label_, parts_.daysField);
  NameByCaption(sec_label_, parts_.timeoutField);
  NameByCaption(thread_label_, parts_.connectionsField);
  NameByCaption(found_label_, parts_.newGroupsList);
  // The captions alone do not tell a screen reader what is stopped or cleared.
  stop_.setAccessibleName("Stop finding groups");
  clear_.setAccessibleName("Clear found groups");
  NameStatusLabel(parts_.discoveryStatusLabel, "Discovery status");
}

// Every connection names the dialog as its context object, so Qt drops it when the dialog is
// destroyed. Without that, the longer-lived fields would keep calling handlers that hold a
// dangling pointer.
void UpdateGroupsDialog::Wire() {
  // Conversations read days and timeout while they run; they get copies kept under the run's
  // lock.
  connect(&parts_.daysField, &QLineEdit::textChanged, this,
          [this](const QString& text) { parts_.discovery.KeepDaysText(FromNumberField(text)); });
  connect(&parts_.timeoutField, &QLineEdit::textChanged, this,
          [this](const QString& text) { parts_.discovery.KeepTimeoutText(FromNumberField(text)); });
  connect(&find_groups_, &QPushButton::clicked, this, [this] { FindGroups(); });
  connect(&stop_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(&clear_, &QPushButton::clicked, this, [this] { ClearFound(); });
  connect(&ok_, &QPushButton::clicked, this, [this] { Ok(); });
}

void UpdateGroupsDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
}

// QDialog turns Escape into reject(), whose base version would close the dialog.
void UpdateGroupsDialog::reject() {}

void UpdateGroupsDialog::FindGroups() {
  parts_.StartDiscovery();  // empties the new-groups list box first, as one step with the run
}

void UpdateGroupsDialog::Stop() {
  parts_.discovery.Stop();
}

void UpdateGroupsDialog::ClearFound() {
  parts_.newGroupsList.Clear();
}

void UpdateGroupsDialog::Ok() {
  // accept() hides the dialog and ends its modal loop but does not destroy it, so the merge can
  // continue after calling it.
  parts_.MergeFoundGroups([this] { accept(); });
}

}  // namespace orvandel

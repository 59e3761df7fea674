#include "app/shell/about_page.h"

#include <QFile>
#include <QImageReader>

#include "app/io/lines_file.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

AboutPage::AboutPage() {
  setGeometry(97, 88, 427, 235);
  SetColours(*this, QColor(Qt::white), QColor(0, 0, 40));
  productLabel.setParent(this);
  productLabel.setText("Orvandel 4");
  productLabel.setGeometry(47, 27, 332, 53);
  productLabel.setFont(NamedFont("Serif", true, 50));
  descriptionLabel.setParent(this);
  descriptionLabel.setText("Searching open news servers for newsgroups of interest.");
  descriptionLabel.setGeometry(44, 91, 339, 23);
  for (QLabel* label : {&productLabel, &descriptionLabel}) {
    SetColours(*label, QColor(Qt::white), QColor(0, 0, 40));
    label->setAutoFillBackground(false);
  }
  logoCanvas.setParent(this);
  logoCanvas.setGeometry(0, 0, 600, 600);
  // Shown, the canvas covers both labels: it fills with the page's dark blue where it has no
  // picture to draw.
  logoCanvas.setAutoFillBackground(true);
  logoCanvas.raise();  // the canvas is in front of both labels
  logoCanvas.setAccessibleName("Orvandel logo");
  setAccessibleName("About");
}

void AboutPage::LoadLogo(const std::string& path) {
  // Read as every data file is: a FIFO or a device in its place counts as no picture.
  const UniqueFd fd = OpenRegularFile(path);
  QFile file;
  if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    logoCanvas.setVisible(false);
    return;
  }
  // A file that is not a picture gives a null image: the canvas stays and draws nothing.
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  logoCanvas.setImage(reader.read());
}

}  // namespace orvandel

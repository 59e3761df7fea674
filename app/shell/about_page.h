// The About page: the product's name and what it does, behind the logo canvas.
//
// The page builds its controls and its own look; the window gives it its place among the pages
// (setParent), and asks it to load the logo when the window is built.
#pragma once

#include <QLabel>
#include <QWidget>

#include <string>

#include "app/shell/logo_canvas.h"

namespace orvandel {

class AboutPage : public QWidget {
 public:
  // REQUIRES: a QApplication exists; called on its thread.
  AboutPage();
  AboutPage(const AboutPage&) = delete;
  AboutPage& operator=(const AboutPage&) = delete;

  // Loads the logo from the file at `path`. No regular file there (missing, a folder, a FIFO, a
  // device) hides the canvas, so the labels show; a file that is no picture leaves the canvas
  // in front, a plain dark blue area.
  void LoadLogo(const std::string& path);

  QLabel productLabel;      // "Orvandel 4"
  QLabel descriptionLabel;  // what the program is for
  LogoCanvas logoCanvas;    // in front of both labels
};

}  // namespace orvandel

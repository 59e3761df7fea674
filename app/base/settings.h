// Addresses the program opens or writes by default. They are settings with fixed defaults;
// nothing is configured from outside.
#pragma once

#include <string>

namespace orvandel {

struct Settings {
  // The newsgroup-list archive that "Download Group.zip" opens.
  std::string group_zip = "http://www.orvandel.net/Group.zip";
  // The product's home page, the last text line of the help page.
  std::string home_page = "http://www.orvandel.net/";
  // The two server-list pages websites.txt starts with.
  std::string first_server_page = "http://www.orvandel.net/servers.html";
  std::string second_server_page = "http://www.orvandel.net/servers2.html";
};

}  // namespace orvandel

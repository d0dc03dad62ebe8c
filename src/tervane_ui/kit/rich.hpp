// Text helpers of the kit. `paragraph_breaks` turns the line-break tags of a catalogue
// project's HTML (description, changelog) into paragraph breaks so the rich-text view spaces
// them as paragraphs; every other byte, other tags included, is copied unchanged.
//
//   view->setHtml(to_qstring("<p>" + paragraph_breaks(html) + "</p>"));
#pragma once

#include <string>
#include <string_view>

namespace tervane_ui::kit {

// Each <br>, <BR/>, < br / >, <br//> ... becomes "</p><p>"; </br> and other tags stay.
std::string paragraph_breaks(std::string_view html);

}  // namespace tervane_ui::kit

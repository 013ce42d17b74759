#pragma once
// The set-mode settings described once, as data: one row per drop-down box of the "Set Mode"
// page and of the "Setting" frame of the "Common Set" page. A row gives the box's byte and
// value rule in the radio's settings image, its panel, frame and label, its Japanese and
// English items, the step of the language switch that refills it, its memory-file ("SD") group
// and its start and reset positions. The image codec, the panels, the language switch, the
// "SD" lines and both Resets are loops over this table.
//
// Standard C++ only; texts are UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace memedit {

// The control arrays (and the two single boxes) that hold the set-mode boxes.
enum class BoxArray : std::uint8_t {
  Display,  // Set_Mode_Display
  Power,    // Set_Mode_Power
  Send,     // Set_Mode_Send
  Toutyou,  // Set_Mode_Toutyou
  Repeater, // Set_Mode_Repeater
  Recv,     // Set_Mode_Recv
  Scan,     // Set_Mode_Scan
  Sound,    // Set_Mode_Sound
  Key,      // Set_Mode_Key
  Mem,      // Set_Mode_Mem
  Preset,   // Set_Mode_Preset (single box)
  Combo2,   // Combo2, "CH.Display Mode" (single box)
};

// How an image byte turns into a list position and back.
enum class ValueRule : std::uint8_t {
  None,            // the box has no image byte
  Direct,          // position = byte
  OneBased,        // position = byte - 1 (a 0 byte shows position 0)
  BandOffset,      // position = byte - 3 when the byte is 3 or more, else the byte
  Language,        // non-zero: 0 "Japanese"; zero: 1 "English"; written 0x01 / 0x00
  ItemCode,        // the SetModeCodes entry of the position
  DialRing,        // bytes 93 and 95 together
  DisplayModePair, // bytes 6 and 7 together (only 7 is read)
};

// Where a write takes the box's byte from.
enum class WriteSource : std::uint8_t {
  Box,         // from the box by its rule
  PassThrough, // the byte as the same write last read it from the radio
  Fixed,       // a constant (the box is not read)
  Nothing,     // the box has no image byte
};

enum class Panel : std::uint8_t { SetModePage, SettingFrame };

struct SetModeBox {
  BoxArray array;
  int index;        // element of the control array (0 for the single boxes)
  std::string name; // object name, e.g. "Set_Mode_Display_1"
  int byte;         // image byte; DialRing: 93 (and 95); DisplayModePair: 7 (and 6); -1 none
  ValueRule rule;
  WriteSource source;
  std::uint8_t fixedValue; // WriteSource::Fixed
  Panel panel;
  const char *frame;   // object name of the frame that holds it
  bool hidden;         // created but never shown (still set and read)
  const char *label;   // object name of its label; nullptr when it shares the label before it
  const char *caption; // the label's caption when the language switch does not set it
  int refillStep;      // step of the language switch that refills it; 0 = list as created
  int sdGroup;         // "SD" line (1..11) that carries it as field `index`; 0 = not in the file
  int startPosition;   // after the window's set-up
  int pageReset;       // "Set Mode" Reset; -1 leaves the box
  int settingReset;    // "Setting" Reset; -1 leaves the box
  std::vector<std::string> japanese; // items by position
  std::vector<std::string> english;

  int count() const { return static_cast<int>(english.size()); }
};

inline constexpr int kSetModeBoxCount = 76;
inline constexpr int kSettingImageSize = 146;
inline constexpr int kSdGroupCount = 11;
inline constexpr int kRefillStepCount = 40;

// The rows, in the order ShowSettingsImage sets them after the Language box (row 0).
const std::vector<SetModeBox> &setModeBoxes();

// Row of a box; -1 when the table has no such box.
int setModeRow(BoxArray array, int index = 0);
inline constexpr int kLanguageRow = 0;      // Set_Mode_Display(0)
inline constexpr int kJapanesePosition = 0; // of the Language box
inline constexpr int kEnglishPosition = 1;

// Positions of all boxes by table row; -1 = no selection.
using SetModePositions = std::array<int, kSetModeBoxCount>;
SetModePositions startPositions();

// The language switch's caption table: 83 controls by object name, in the order of application.
struct CaptionText {
  const char *control;
  const char *japanese;
  const char *english;
};
inline constexpr int kCaptionCount = 83;
const std::array<CaptionText, kCaptionCount> &captionTexts();

// Rows of the boxes of one "SD" group in field order.
std::vector<int> sdGroupRows(int group);

} // namespace memedit

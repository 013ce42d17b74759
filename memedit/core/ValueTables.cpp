/*
 * Defines the channel value lists, the TV sound carrier table and the set-mode codes, all built
 * once during static initialisation. It also offers lookups from a text or code back to its list
 * position. Two tables are computed rather than written out: the carrier texts follow a rule with
 * one special last entry, and the TV frequencies come from four arithmetic runs. The bank-map
 * helpers turn bank sizes into the ordered bank list of the one-touch page.
 */
#include "memedit/core/ValueTables.h"

#include <algorithm>

namespace memedit {

namespace {

std::array<std::string, kCarrierCount> buildCarrierList() {
  std::array<std::string, kCarrierCount> list;
  // Index i gives (i + 3) * 100, so index 0 is "300Hz" and index 27 is "3000Hz".
  for (int i = 0; i < kCarrierCount - 1; ++i)
    list[i] = std::to_string((i + 3) * 100) + "Hz";
  list[kCarrierCount - 1] = "\xEF\xBC\xAA\xEF\xBC\xB2"; // "ＪＲ", full-width
  return list;
}

// Four arithmetic runs of TV sound carriers (10 Hz units): first index, first value, step.
struct TvRun {
  int firstIndex;
  // Inclusive: a run covers firstIndex through lastIndex.
  int lastIndex;
  std::int32_t firstValue;
  std::int32_t step;
};
// The runs tile indexes 0..107 with no gap or overlap, so every slot is written. Example: index 59
// is 47,675,000 + 48 * 800,000 = 86,075,000.
constexpr std::array<TvRun, 4> kTvRuns = {{
    {0, 2, 5'375'000, 700'000},
    {3, 10, 18'075'000, 700'000},
    {11, 59, 47'675'000, 800'000},
    {60, 107, 47'725'000, 800'000},
}};

std::array<std::int32_t, kTvSoundCount> buildTvSoundFreq() {
  std::array<std::int32_t, kTvSoundCount> table{};
  for (const TvRun &run : kTvRuns)
    for (int i = run.firstIndex; i <= run.lastIndex; ++i)
      table[i] = run.firstValue + run.step * (i - run.firstIndex);
  return table;
}

} // namespace

// A list position is the index the per-channel arrays store, so moving an entry changes what
// stored indexes mean.
const std::array<std::string, kStepCount> StepList = {
    "5KHz",  "6.25KHz", "8.33KHz", "10KHz",  "12.5KHz", "15KHz",  "20KHz",  "25KHz",
    "30KHz", "50KHz",   "100KHz",  "125KHz", "150KHz",  "200KHz", "500KHz", "1MHz"};

const std::array<std::string, kModeCount> ModeList = {"FM", "AM", "NFM", "WFM"};

const std::array<std::string, kToneTypeCount> ToneTypeList = {"None", "Tone", "TSQ",
                                                              "SQ",   "DCS",  "Train"};

const std::array<std::string, kToneCount> ToneList = {
    "67.0Hz",  "69.3Hz",  "71.9Hz",  "74.4Hz",  "77.0Hz",  "79.7Hz",  "82.5Hz",  "85.4Hz",
    "88.5Hz",  "91.5Hz",  "94.8Hz",  "97.4Hz",  "100.0Hz", "103.5Hz", "107.2Hz", "110.9Hz",
    "114.8Hz", "118.8Hz", "123.0Hz", "127.3Hz", "131.8Hz", "136.5Hz", "141.3Hz", "146.2Hz",
    "151.4Hz", "156.7Hz", "162.2Hz", "167.9Hz", "173.8Hz", "179.9Hz", "186.2Hz", "192.8Hz",
    "203.5Hz", "210.7Hz", "218.1Hz", "225.7Hz", "233.6Hz", "241.8Hz", "250.3Hz"};

const std::array<std::string, kDcsCount> DcsList = {
    "023", "025", "026", "031", "032", "036", "043", "047", "051", "053", "054", "065", "071",
    "072", "073", "074", "114", "115", "116", "122", "125", "131", "132", "134", "143", "145",
    "152", "155", "156", "162", "165", "172", "174", "205", "212", "223", "225", "226", "243",
    "244", "245", "246", "251", "252", "255", "261", "263", "265", "266", "271", "274", "306",
    "311", "315", "325", "331", "332", "343", "346", "351", "356", "364", "365", "371", "411",
    "412", "413", "423", "431", "432", "445", "446", "452", "454", "455", "462", "464", "465",
    "466", "503", "506", "516", "523", "526", "532", "546", "565", "606", "612", "624", "627",
    "631", "632", "654", "662", "664", "703", "712", "723", "731", "732", "734", "743", "754"};

const std::array<std::string, kCarrierCount> CarrierList = buildCarrierList();

const std::array<std::string, kShiftCount> ShiftList = {"Off", "+", "-"};

const std::array<std::int32_t, kTvSoundCount> TvSoundFreq = buildTvSoundFreq();

// The position of a code here is what setModePositionOf returns for it.
const std::array<std::uint8_t, kSetModeCodeCount> SetModeCodes = {
    0x82, 0x15, 0x8A, 0xBC, 0xCA, 0xDA, 0xF1, 0x19, 0x1A, 0xC3, 0x1D, 0x1E, 0xB2,
    0x83, 0x87, 0xA6, 0xA5, 0x94, 0xF0, 0xB4, 0x97, 0x98, 0x99, 0x9A, 0xED, 0x0B,
    0xA0, 0xB6, 0xC7, 0x86, 0xD4, 0xDF, 0xBA, 0x1C, 0x66, 0x33, 0x78, 0x67, 0x2E,
    0x2F, 0x18, 0xC5, 0x14, 0x13, 0xDB, 0x9D, 0x9E, 0x70, 0x6E, 0x30, 0x68};

// Each lookup compares the whole text exactly, case included; an unknown text gives no value
// rather than a fallback index.
std::optional<int> stepIndexOf(std::string_view text) {
  return indexIn(StepList, text);
}
std::optional<int> modeIndexOf(std::string_view text) {
  return indexIn(ModeList, text);
}
std::optional<int> toneTypeIndexOf(std::string_view text) {
  return indexIn(ToneTypeList, text);
}
std::optional<int> toneIndexOf(std::string_view text) {
  return indexIn(ToneList, text);
}
std::optional<int> dcsIndexOf(std::string_view text) {
  return indexIn(DcsList, text);
}
std::optional<int> carrierIndexOf(std::string_view text) {
  return indexIn(CarrierList, text);
}
std::optional<int> shiftIndexOf(std::string_view text) {
  return indexIn(ShiftList, text);
}

// Linear search of the 108 carriers; a value outside the int32 range simply finds no match.
bool isTvSoundFreq(std::int64_t f10Hz) {
  return std::find(TvSoundFreq.begin(), TvSoundFreq.end(), f10Hz) != TvSoundFreq.end();
}

// If a code appeared twice, its first position wins.
std::optional<int> setModePositionOf(std::uint8_t code) {
  const auto it = std::find(SetModeCodes.begin(), SetModeCodes.end(), code);
  if (it == SetModeCodes.end())
    return std::nullopt;
  return static_cast<int>(it - SetModeCodes.begin());
}

// List positions 0..9 hold banks 0..9 and the rest hold kNoBank.
BankMapArray defaultBankMap() {
  BankMapArray map;
  map.fill(kNoBank);
  for (int p = 0; p < 10; ++p)
    map[p] = static_cast<std::uint8_t>(p);
  return map;
}

// Example: sizes above 0 only for banks 2 and 7 give map[0] = 2, map[1] = 7 and kNoBank from
// position 2 on. A negative size counts as empty, like 0.
BankMapArray bankMapFromSizes(const BankSizes &sizes) {
  BankMapArray map;
  map.fill(kNoBank);
  int position = 0;
  for (int bank = 0; bank < kBankCount; ++bank)
    if (sizes[bank] >= 1)
      map[position++] = static_cast<std::uint8_t>(bank);
  return map;
}

} // namespace memedit

/*
 * Builds the fixed table of the set-mode combo boxes and the captions of the language switch. For
 * each box, rows() gives its image byte, value rule, write source, panel, frame, label, start and
 * reset positions. listStep supplies its Japanese and English lists, either from kListSteps or
 * from the lists built by rule. buildBoxes merges both into SetModeBox records and checks their
 * count against kSetModeBoxCount. setModeBoxes builds that vector once, on first use, and every
 * public lookup below reads it. A box's row number is its place in rows(), so reordering rows
 * changes every row-indexed position array and lookup.
 */
#include "memedit/settings/SetModeTable.h"

#include "memedit/core/ValueTables.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace memedit {

namespace {

using Items = std::vector<std::string>;

// The two lists are paired by position, so a box's list position names the same item in either
// language, and a language switch can refill a box without changing its selection.
struct ItemPair {
  Items japanese;
  Items english;
};

// The lists that the language switch puts into its boxes, by step (index 0 unused). The steps
// whose lists follow a rule are left empty here and built below.
const std::array<ItemPair, kRefillStepCount + 1> kListSteps = {{
    {}, // no step 0
    // step 1
    {{"Japanese", "English"}, {"Japanese", "English"}},
    // step 2
    {{"常灯", " 5秒", "10秒", "15秒", "20秒", "25秒", "30秒", "全て消灯", "消灯"},
     {"Always Lit", " 5sec.", "10sec.", "15sec.", "20sec.", "25sec.", "30sec.", "Disable all",
      "Turn out"}},
    // step 3
    {{"太字", "操作バンド太字", "操作バンド細字", "細字"},
     {"Bold all", "Op. band bold", "Op. band thin", "Thin all"}},
    // step 4
    {{"右端に小さく", "中心(同バンド)", "中心(逆バンド)"},
     {"Normal", "Center(Active)", "Center(Non act.)"}},
    // step 5
    {{"ﾃﾞｭｱﾙﾊﾞﾝﾄﾞ表示", "ｼﾝｸﾞﾙﾊﾞﾝﾄﾞ表示"}, {"Dual band", "Single band"}},
    // step 6
    {{"ノーマル", "シンプル"}, {"Normal", "Simple"}},
    // step 7
    {{"バッテリーパック", "乾電池"}, {"Battery pack", "Dry battery"}},
    // step 8
    {{"OFF", "内蔵マイク", "外部マイク"}, {"OFF", "Internal mic", "Option mic"}},
    // step 9
    {{"禁止", "許可"}, {"Prohibited", "Permitted"}},
    // step 10
    {{"サイレント", "サウンド"}, {"Silent", "Sound"}},
    // step 11
    {{"操作バンド優先", "メイン優先", "サブ優先"}, {"Active band", "Main band", "Sub band"}},
    // step 12
    {{"ノーマル", "キープ"}, {"Nomal", "Keep"}},
    // step 13
    {{"常時", "一時休止"}, {"Always", "Temporary stop"}},
    // step 14
    {{"全周波数", "アマチュア限定"}, {"Wideband RX", "Amateur Bands"}},
    // step 15
    {{"無効", "ﾒｲﾝ受信時", "ｻﾌﾞ受信時", "どちらか受信時"},
     {"OFF", "Main-band only", "Sub-band only", "Either band"}},
    {}, // step 16: key table
    // step 17
    {{"移動しない", "移動する"}, {"NO", "YES"}},
    // step 18
    {{"手動", "5秒", "10秒", "15秒", "30秒", "1分", "1.5分", "2分", "3分", "4分", "5分"},
     {"Manual", "5SEC", "10SEC", "15SEC", "30SEC", "1MIN", "1.5MIN", "2MIN", "3MIN", "4MIN",
      "5MIN"}},
    // step 19
    {{"小", "大"}, {"Small", "Large"}},
    // step 20
    {{"解除", "30分", "1時間", "2時間", "3時間", "5時間", "8時間"},
     {"OFF", "30 min.", "1 hour", "2 hrs.", "3 hrs.", "5 hrs.", "8 hrs."}},
    // step 21
    {{"OFF", "0.2秒:0.2秒", "0.2秒:0.4秒", "0.2秒:0.8秒", "0.2秒:1.2秒", "0.2秒:1.8秒"},
     {"Batt. save off", "0.2 : 0.2", "0.2 : 0.4", "0.2 : 0.8", "0.2 : 1.2", "0.2 : 1.8"}},
    {}, // step 22: rule A
    {}, // step 23: rule B
    // step 24
    {{"無効", "CALL", "1000Hz", "1450Hz", "1750Hz", "2100Hz"},
     {"DISABLE", "CALL", "1000Hz", "1450Hz", "1750Hz", "2100Hz"}},
    // step 25
    {{"OFF", "1", "2", "3", "4"}, {"OFF", "1", "2", "3", "4"}},
    // step 26
    {{"ﾛｰﾊﾟﾜｰ1", "ﾛｰﾊﾟﾜｰ2", "ﾐﾄﾞﾙﾊﾟﾜｰ", "ﾊｲﾊﾟﾜｰ"},
     {"Low Power1", "Low Power2", "Middle Power", "High Power"}},
    // step 27
    {{"ﾛｰﾊﾟﾜｰ", "ﾊｲﾊﾟﾜｰ"}, {"LOW POWER", "High Power"}},
    // step 28
    {{"表示する", "表示しない"}, {"Activate", "Deactivate"}},
    // step 29
    {{"OFF", "ON"}, {"OFF", "ON"}},
    // step 30
    {{"OFF", "ON"}, {"OFF", "ON"}},
    {}, // step 31: rule C
    // step 32
    {{" 無効", " 有効"}, {" OFF", " ON"}},
    {}, // step 33: rule D
    {}, // step 34: rule E
    // step 35
    {{"PTTｷｰのみ", "ｷｰﾎﾞｰﾄﾞのみ", "ﾀﾞｲﾔﾙのみ", "PTT+ｷｰﾎﾞｰﾄﾞ", "PTT+ﾀﾞｲﾔﾙ", "ｷｰﾎﾞｰﾄﾞ+ﾀﾞｲﾔﾙ", "全て"},
     {"PTT", "17-key pad", "Dials", "PTT + 17-key", "PTT + dials", "17-key + dials", "All"}},
    // step 36
    {{"ﾓﾆﾀｰ", "ﾐｭｰﾄ"}, {"Monitor", "Mute"}},
    // step 37
    {{"ﾌﾟｯｼｭ", "ﾎｰﾙﾄﾞ"}, {"Push", "Hold"}},
    // step 38
    {{"ﾒｲﾝﾊﾞﾝﾄﾞ", "ｻﾌﾞﾊﾞﾝﾄﾞ", "操作ﾊﾞﾝﾄﾞ", "両ﾊﾞﾝﾄﾞ"},
     {"Main-band only", "Sub-band only", "operating-band", "Both bands"}},
    // step 39
    {{"左:ﾒｲﾝ  ｻﾌﾞ:右", "左:ｻﾌﾞ  ﾒｲﾝ:右"}, {"L:MAIN / SUB:R", "L:SUB / MAIN:R"}},
    // step 40
    {{"無効", "ｻﾌﾞﾊﾞﾝﾄﾞ", "ﾒｲﾝﾊﾞﾝﾄﾞﾛｰﾊﾟﾜｰ", "ﾒｲﾝﾊﾞﾝﾄﾞﾊｲﾊﾟﾜｰ"},
     {"DISABLE", "Sub-band", "Main-band L pow.", "Main-band H pow."}},
}};

// Captions set by the language switch, in the order of application.
const std::array<CaptionText, kCaptionCount> kCaptions = {{
    {"Label12_0", "Language", "Language"},
    {"Label12_1", "照明設定", "Illumination"},
    {"Label12_2", "明るさ設定", "Dimmer"},
    {"Label12_3", "ｺﾝﾄﾗｽﾄ設定", "Screen contrast"},
    {"Label12_4", "フォント設定", "Font Bold"},
    {"Label12_5", "非操作側  表示サイズ", "Font size"},
    {"Label12_6", "音量表示形式", "Vol display type"},
    {"Label12_7", "画面表示形式", "Display Type"},
    {"Label12_8", "Ｓﾒｰﾀの種類", "S METER"},
    {"Label12_9", "チャンネル　スコープ表示", "CH scope Display"},
    {"Label12_10", "バンク番号(Main)", "Bank No.(Main)"},
    {"Label12_11", "バンク番号(Sub)", "Bank No.(Sub)"},
    {"Label12_12", "テレビのCH", "TV CH"},
    {"Label12_13", "プリセットバンド(Main)", "Preset band(Main)"},
    {"Label12_14", "プリセットバンド(Sub)", "Preset band(Sub)"},
    {"Label13_0", "ｵｰﾄﾊﾟﾜｰｵﾌ", "Auto-power-off"},
    {"Label13_1", "ﾊﾞｯﾃﾘｰｾｰﾌﾞ", "BS ratio"},
    {"Label13_2", "電池の設定", "Battery type"},
    {"Label15_0", "VOX設定", "VOX"},
    {"Label15_4", "VOX感度", "VOX LEVEL"},
    {"Label15_1", "TOT設定", "TOT"},
    {"Label15_2", "TOTﾍﾟﾅﾙﾃｨ機能", "TOT penalty"},
    {"Label15_3", "BCLO機能", "BCLO"},
    {"Label15_5", "トーンコール", "Tone-burst"},
    {"Label27_0", "電波型式", "Modulation Mode"},
    {"Label27_1", "周波数ステップ", "Freq Step"},
    {"Label27_2", "アッテネーター", "ATT"},
    {"Label27_3", "同時送受信設定", "Full-duplex"},
    {"Label27_4", "144MHz帯送信出力", "144MHz TX Power"},
    {"Label27_5", "430MHz帯送信出力", "430MHz TX Power"},
    {"Label27_6", "1200MHz帯送信出力", "1200MHz TX Power"},
    {"Label20", "表示", "Preset mode"},
    {"Label24_0", "探索ﾓｰﾄﾞの種類", "Detect mode"},
    {"Label24_1", "検出感度", "Sensitivity"},
    {"Label16_0", "ｵｰﾄﾚﾋﾟｰﾀｰ設定", "Auto rpt. set"},
    {"Label16_3", "ｸﾛｽﾊﾞﾝﾄﾞ", "Cross Band set"},
    {"Label60_0", "バーアンテナ", "AM antenna"},
    {"Label60_1", "クロックシフト", "Clk noise shift"},
    {"Label60_2", "TSQ･DCS優先設定", "Tone SQ pri"},
    {"Label60_3", "DCSタイプ設定", "DCS operation"},
    {"Label60_4", "発信器探索音設定", "TSF operation"},
    {"Label60_5", "運用周波数限定", "Receiver range"},
    {"Label60_6", "スケルチ(Main)", "Squelch(Main)"},
    {"Label60_7", "スケルチ(Sub)", "Squelch(Sub)"},
    {"Label22", "ｽｷｬﾝﾀｲﾌﾟ", "Scan mode"},
    {"Label23_0", "スキップ設定", "Scan skip"},
    {"Label23_1", "ﾌﾟﾗｲｵﾘﾃｨ待受時間", "Pri interval"},
    {"Label23_2", "ﾌﾟﾗｲｵﾘﾃｨ停止時間", "Pri duration"},
    {"Label23_3", "VFOｽｷｬﾝ(Main)", "VFO SCAN(Main)"},
    {"Label23_4", "VFOｽｷｬﾝ(Sub)", "VFO SCAN(Sub)"},
    {"Label23_5", "ﾒﾓﾘｰｽｷｬﾝ(Main)", "Memory SCAN(Main)"},
    {"Label23_6", "ﾒﾓﾘｰｽｷｬﾝ(Sub)", "Memory SCAN(Sub)"},
    {"Label14_0", "ﾋﾞｰﾌﾟ音量設定", "Beep sound Lv."},
    {"Label14_1", "ベル機能設定", "Pager"},
    {"Label14_2", "エンドピー音", "End-beep"},
    {"Label14_3", "マイクゲイン", "Mic Gain"},
    {"Label14_4", "音量(Main)", "VOL(Main)"},
    {"Label14_5", "音量(Sub)", "VOL(Sub)"},
    {"Label25_0", "ｷｰﾛｯｸﾓｰﾄﾞ", "Key lock mode"},
    {"Label25_1", "MONIキー設定", "Moni key mode"},
    {"Label25_2", "MONIキー動作", "Moni operation"},
    {"Label25_3", "MONIキー操作対象", "Moni active on"},
    {"Label25_4", "ダイヤル左右", "Mainband dial"},
    {"Label25_5", "ダイヤル上下", "Dial Ring"},
    {"Label25_6", "WILDｷｰ設定", "Wild key assign"},
    {"Label25_7", "LAMPｷｰ設定", "Lamp key assign"},
    {"Label25_8", "バンド移動", "Band transition"},
    {"Label25_9", "キーロック状態", "Key lock Type"},
    {"Label25_10", "対象操作バンド", "Op. band"},
    {"Label25_11", "MONIキー特殊機能", "Moni key TX"},
    {"Label25_12", "セットモード復帰時間", "Set Mode Exit"},
    {"Frame8", "≪表示設定≫", "<SCREEN DISPLAY>"},
    {"Frame9", "≪電源設定≫", "<POWER & BATT.>"},
    {"Frame11", "≪送信設定≫", "<TRANSMITTER>"},
    {"Frame18", "≪盗聴器発見≫", "<BUG DETECTOR>"},
    {"Frame12", "≪レピーター設定≫", "<REPEATER>"},
    {"Frame14", "≪受信設定≫", "<RECEIVER>"},
    {"Frame17", "≪ｽｷｬﾝ設定≫", "<SCANNING>"},
    {"Frame10", "≪音設定≫", "<SOUND>"},
    {"Frame19", "≪キー操作設定≫", "<KEY ASSIGNMENT>"},
    {"DOUSA", "ｵｰﾌﾟﾆﾝｸﾞｽﾗｲﾄﾞ動作", "Opening Slide"},
    {"Label19", "ﾁｬﾝﾈﾙ表示ﾓｰﾄﾞ", "CH.Display Mode"},
    {"Frame1", "ﾁｬﾝﾈﾙ表示ﾓｰﾄﾞ", "CH.Display Mode"},
}};

// The items of "Wild key assign" and "Lamp key assign": the radio's set-mode items in the
// order of SetModeCodes.
const std::array<std::pair<const char *, const char *>, kSetModeCodeCount> kKeyItems = {{
    {"language／言語", "Language"},
    {"照明設定", "Illumination"},
    {"明るさ設定", "Dimmer"},
    {"コントラスト設定", "Screen contrast"},
    {"非操作側表示サイズ", "Font size"},
    {"フォント設定", "Font Bold"},
    {"ｵｰﾌﾟﾆﾝｸﾞﾒｯｾｰｼﾞ", "Opening string"},
    {"ｵｰﾄﾊﾟﾜｰｵﾌ", "Auto-power-off"},
    {"ﾊﾞｯﾃﾘｰｾｰﾌﾞ", "BS ratio"},
    {"電池の設定", "Battery type"},
    {"ビープ音量設定", "Beep Sound Lv."},
    {"ベル機能設定", "Pager"},
    {"エンドピー音", "End-beep"},
    {"VOX設定", "VOX"},
    {"TOT設定", "TOT"},
    {"TOTペナルティ機能", "TOT penalty"},
    {"BCLO機能", "BCLO"},
    {"トーンコール", "Tone-burst"},
    {"同時送受信設定", "Full-duplex"},
    {"ｵｰﾄﾚﾋﾟｰﾀｰ設定", "Auto rpt. set"},
    {"DTMFｵｰﾄﾀﾞｲﾔﾗｰ", "Auto-dialer"},
    {"DTMF WAIT時間", "WAIT timing"},
    {"DTMF一桁目ﾊﾞｰｽﾄ", "First-digit time"},
    {"DTMFﾊﾞｰｽﾄ時間", "DTMF burst time"},
    {"DTMFﾎﾟｰｽﾞ時間", "DTMF pause time"},
    {"バーアンテナ", "AM antenna"},
    {"クロックシフト", "Clk noise shift"},
    {"TSQ･DCS優先設定", "Tone SQ pri"},
    {"DCSタイプ設定", "DCS operation"},
    {"発信器探索音設定", "TSF operation"},
    {"運用周波数限定", "Receiver range"},
    {"ﾌﾟﾘｾｯﾄﾓｰﾄﾞ設定", "Preset mode"},
    {"ﾘﾝｸ設定", "Bank-link"},
    {"ライトプロテクト", "Overwrite"},
    {"スキャンタイプ", "Scan mode"},
    {"スキップ設定", "Scan skip"},
    {"ﾌﾟﾗｲｵﾘﾃｨ待受時間", "Pri interval"},
    {"ﾌﾟﾗｲｵﾘﾃｨ停止時間", "Pri duration"},
    {"盗聴器発見機能", "Activate"},
    {"探索ﾓｰﾄﾞの種類", "Detect mode"},
    {"検出感度", "Sensitivity"},
    {"キーロックモード", "Key lock mode"},
    {"MONIキー設定", "Moni key mode"},
    {"MONIキー動作", "Moni operation"},
    {"MONIキー操作対象", "Moni active on"},
    {"ダイヤル左右", "Mainband dial"},
    {"ダイヤル上下", "Dial ring"},
    {"WILDｷｰ設定", "Wild key assign"},
    {"LAMPｷｰ設定", "Lamp key assign"},
    {"バンド移動", "Band transition"},
    {"セットモード復帰時間", "Set mode exit"},
}};

// ---- Lists that follow a rule ---------------------------------------------------------------

// n right-aligned in `width` characters.
std::string padded(const std::string &n, std::size_t width) {
  // A width of 0 or one no wider than n returns n unchanged, so nothing is cut. Example:
  // padded("5", 3) gives "  5" and padded("1.5", 3) gives "1.5".
  return n.size() >= width ? n : std::string(width - n.size(), ' ') + n;
}
// Converts with std::to_string, so negative numbers keep their sign inside the width.
std::string padded(int n, std::size_t width) {
  return padded(std::to_string(n), width);
}

// first, then k * step (k = 1..count) right-aligned in `width` with `unit` behind.
Items counted(const char *first, int count, int step, std::size_t width, const char *unit) {
  // Example: counted("OFF", 15, 30, 3, "sec.") gives "OFF", " 30sec.", " 60sec.", and so on up to
  // "450sec.", which is 16 items. A null `first` leaves only the counted items.
  Items items;
  if (first != nullptr)
    items.emplace_back(first);
  // k starts at 1, so the first counted item is one step rather than zero, and the optional
  // `first` item takes position 0.
  for (int k = 1; k <= count; ++k)
    items.push_back(padded(k * step, width) + unit);
  return items;
}

// "from" to "to" as plain numbers.
Items numbers(int from, int to, std::size_t width = 0) {
  // Both ends are included, so numbers(0, 56) has 57 items. With the default width 0 the numbers
  // are unpadded, and numbers(1, 10, 2) gives " 1" to "10".
  Items items;
  for (int n = from; n <= to; ++n)
    items.push_back(padded(n, width));
  return items;
}

// Scan mode: busy, 25 timer items, then 14 elapse times in a three-character field.
ItemPair scanModeItems() {
  // The busy item is at position 0, the timer items at 1 to 25 (" 1sec. timer" to "25sec. timer"),
  // and the 14 elapse items at 26 to 39, for 40 items in each language.
  ItemPair p{counted("ﾋﾞｼﾞｰｽｷｬﾝ", 25, 1, 2, "秒(ﾀｲﾏｰｽｷｬﾝ)"),
             counted("BUSY SCAN", 25, 1, 2, "sec. timer")};
  // The bool selects the minute suffix instead of the second suffix. Thus "1" appears twice, once
  // as seconds at position 26 and once as minutes at position 34.
  static const std::pair<const char *, bool> kElapse[] = {
      {"1", false},  {"2", false},  {"3", false},  {"4", false}, {"5", false},
      {"10", false}, {"15", false}, {"30", false}, {"1", true},  {"1.5", true},
      {"2", true},   {"3", true},   {"4", true},   {"5", true}};
  for (const auto &[n, minutes] : kElapse) {
    // Both languages append in the same order, so position p means the same setting in either
    // list.
    p.japanese.push_back(padded(n, 3) + (minutes ? "分(時間指定)" : "秒(時間指定)"));
    p.english.push_back(padded(n, 3) + (minutes ? "min. elapse" : "sec. elapse"));
  }
  return p;
}

// Returns a box's lists for a refill step. The rule-built steps are handled first because their
// kListSteps entries are empty, and every other step is copied from kListSteps.
ItemPair listStep(int step) {
  switch (step) {
  case 16: {
    ItemPair p;
    // Steps 16 and up use kKeyItems in its order, so the list position of a "Wild key" or "Lamp
    // key" item follows SetModeCodes.
    for (const auto &[ja, en] : kKeyItems) {
      p.japanese.emplace_back(ja);
      p.english.emplace_back(en);
    }
    return p;
  }
  case 22: // rule A
    // Rule A gives "OFF" and then 30 to 450 seconds in steps of 30 (" 30sec." and so on), 16
    // items.
    return {counted("無効", 15, 30, 3, "秒"), counted("OFF", 15, 30, 3, "sec.")};
  case 23: // rule B
    // Rule B gives "OFF" and then " 1sec." to "15sec.", 16 items.
    return {counted("無効", 15, 1, 2, "秒"), counted("OFF", 15, 1, 2, "sec.")};
  case 31: // rule C
    return scanModeItems();
  case 33: // rule D
    // Rule D has no leading item: " 5sec." to "60sec." in steps of 5, 12 items, so position 0 is
    // already 5 seconds.
    return {counted(nullptr, 12, 5, 2, "秒"), counted(nullptr, 12, 5, 2, "sec.")};
  case 34: // rule E
    // Rule E gives "BUSY" and then " 1sec." to "25sec.", 26 items.
    return {counted("ﾋﾞｼﾞｰ", 25, 1, 2, "秒"), counted("BUSY", 25, 1, 2, "sec.")};
  default:
    // at() throws std::out_of_range for a step above kRefillStepCount. Step 0 is never requested,
    // because buildBoxes only calls this for steps above 0.
    return kListSteps.at(static_cast<std::size_t>(step));
  }
}

// The 39 tones of "Encoding Tone": " 67.0(Hz)" to "250.3(Hz)".
Items encodingTones() {
  Items items;
  // Each ToneList entry loses its last two characters, and the rest is right-aligned in five
  // characters with "(Hz)" appended. The same list is used for both languages.
  for (const std::string &tone : ToneList)
    items.push_back(padded(tone.substr(0, tone.size() - 2), 5) + "(Hz)");
  return items;
}

// ---- The rows -------------------------------------------------------------------------------

constexpr int kKeep = -1; // a Reset leaves the box
// kKeep and kNone share the value -1 but belong to different columns: kKeep is a reset position,
// and kNone is an image byte for boxes that have no byte in the settings image.
constexpr int kNone = -1; // no image byte

// Short aliases keep each table row below on one line. The remaining array aliases are declared
// inside rows().
constexpr auto D = BoxArray::Display;
constexpr auto kDirect = ValueRule::Direct;
constexpr auto kOneBased = ValueRule::OneBased;
constexpr auto kFromBox = WriteSource::Box;
constexpr auto kPass = WriteSource::PassThrough;
constexpr auto kPage = Panel::SetModePage;
constexpr auto kSetting = Panel::SettingFrame;

// One row as written below: the items come from `refillStep`, or from `fixedItems` (the same
// in both languages) when the switch does not refill the box.
struct Row {
  // array and index name the box, as in Set_Mode_Key(6), and also build its object name. Each pair
  // is expected to occur once, because setModeRow returns the first match.
  BoxArray array;
  int index;
  // byte is the box's offset in the settings image, or kNone for boxes that are shown but never
  // written.
  int byte;
  ValueRule rule;
  WriteSource source;
  Panel panel;
  const char *frame;
  bool hidden;
  const char *label;
  // refillStep above 0 takes both lists from listStep. A step of 0 copies fixedItems into both
  // languages.
  int refillStep;
  // sdGroup 0 puts the row in no group, because sdGroupRows never returns rows for group 0.
  int sdGroup;
  // startPosition is the list position set at set-up. pageReset and settingReset are the positions
  // that the page's Reset and the "Setting" frame's Reset select, and kKeep leaves the box
  // unchanged.
  int startPosition;
  int pageReset;
  int settingReset;
  Items fixedItems;
  // caption and fixedValue have defaults, so most rows omit them. caption is only given for rows
  // that carry their own label text. fixedValue is only set on the "Receiver range" row, where
  // 0x01 is the position of "Amateur Bands" in step 14.
  const char *caption = nullptr;
  std::uint8_t fixedValue = 0;
};

// Gives the object-name prefix of each box array. The empty string after the switch is only
// reached for a value outside the enumerators.
const char *arrayName(BoxArray a) {
  switch (a) {
  case BoxArray::Display:
    return "Set_Mode_Display";
  case BoxArray::Power:
    return "Set_Mode_Power";
  case BoxArray::Send:
    return "Set_Mode_Send";
  case BoxArray::Toutyou:
    return "Set_Mode_Toutyou";
  case BoxArray::Repeater:
    return "Set_Mode_Repeater";
  case BoxArray::Recv:
    return "Set_Mode_Recv";
  case BoxArray::Scan:
    return "Set_Mode_Scan";
  case BoxArray::Sound:
    return "Set_Mode_Sound";
  case BoxArray::Key:
    return "Set_Mode_Key";
  case BoxArray::Mem:
    return "Set_Mode_Mem";
  case BoxArray::Preset:
    return "Set_Mode_Preset";
  case BoxArray::Combo2:
    return "Combo2";
  }
  return "";
}

// Preset and Combo2 each have a single box, so their object names carry no index suffix.
bool isSingleBox(BoxArray a) {
  return a == BoxArray::Preset || a == BoxArray::Combo2;
}

// Builds the rows in table order, which is the row numbering used by everything that reads the
// table. It is called only from buildBoxes, which runs once, so the fixed lists below are built
// once.
std::vector<Row> rows() {
  // These fixed lists are copied into each row that uses them, so the rows share no storage.
  const Items offOn = {"OFF", "ON"};
  const Items manualAuto = {"MANUAL", "AUTO"};
  // "Busy" and then " 1SEC" to "25SEC", 26 items, used by the four VFO and memory scan boxes.
  Items scanTimes = counted("Busy", 25, 1, 2, "SEC");
  const auto P = BoxArray::Power;
  const auto S = BoxArray::Send;
  const auto T = BoxArray::Toutyou;
  const auto Rp = BoxArray::Repeater;
  const auto R = BoxArray::Recv;
  const auto C = BoxArray::Scan;
  const auto So = BoxArray::Sound;
  const auto K = BoxArray::Key;
  // clang-format off
  return {
    // array, index, byte, rule, source, panel, frame, hidden, label, step, SD, start, resets
    {D, 0, 62, ValueRule::Language, kFromBox, kPage, "Frame8", false, "Label12_0", 1, 1, 0, kKeep, kKeep, {}},
    {D, 1, 44, kDirect, kFromBox, kPage, "Frame8", false, "Label12_1", 2, 1, 1, 1, kKeep, {}},
    {D, 2, 67, kOneBased, kFromBox, kPage, "Frame8", false, "Label12_2", 0, 1, 0, 0, kKeep, numbers(1, 5)},
    {D, 3, 82, kOneBased, kFromBox, kPage, "Frame8", false, "Label12_3", 0, 1, 7, 7, kKeep, numbers(1, 10, 2)},
    // The "Font size" box stands by Label12(5), "Font Bold" by Label12(4).
    {D, 4, 117, kDirect, kFromBox, kPage, "Frame8", false, "Label12_5", 19, 1, 0, 0, kKeep, {}},
    {D, 5, 119, kDirect, kFromBox, kPage, "Frame8", false, "Label12_4", 3, 1, 0, kKeep, 0, {}},
    {D, 6, 129, kDirect, kFromBox, kSetting, "setting", false, "Label12_6", 4, 1, 0, kKeep, 0, {}},
    {D, 7, 69, kDirect, kFromBox, kSetting, "setting", false, "Label12_7", 5, 1, 0, kKeep, 0, {}},
    {D, 8, 132, kDirect, kFromBox, kSetting, "setting", false, "Label12_8", 6, 1, 1, 1, 0, {}},
    {D, 9, 75, kDirect, kFromBox, kSetting, "setting", false, "Label12_9", 0, 1, 0, kKeep, 0, offOn},
    {D, 10, 76, kDirect, kFromBox, kSetting, "setting", false, nullptr, 0, 1, 0, kKeep, 0, offOn},
    {D, 11, 10, kDirect, kFromBox, kSetting, "setting", false, "Label12_10", 0, 1, 0, kKeep, 0, numbers(0, 56)},
    {D, 12, 11, kDirect, kFromBox, kSetting, "setting", false, "Label12_11", 0, 1, 0, kKeep, 0, numbers(0, 56)},
    {D, 13, 13, kOneBased, kFromBox, kSetting, "setting", false, "Label12_12", 0, 1, 0, kKeep, 0, numbers(1, 62)},
    {D, 14, 14, ValueRule::BandOffset, kFromBox, kSetting, "setting", false, "Label12_13", 0, 1, 0, kKeep, 0, {"UHF", "1200MHz"}},
    {D, 15, 15, kDirect, kFromBox, kSetting, "setting", false, "Label12_14", 0, 1, 0, kKeep, 0, {"AM", "FM", "TV"}},
    {BoxArray::Combo2, 0, 7, ValueRule::DisplayModePair, kFromBox, kPage, "Frame1", false, "Label19", 0, 0, 0, 0, kKeep, offOn},
    {P, 0, 45, kDirect, kFromBox, kPage, "Frame9", false, "Label13_0", 20, 2, 0, 0, kKeep, {}},
    {P, 1, 46, kDirect, kFromBox, kPage, "Frame9", false, "Label13_1", 21, 2, 3, 3, kKeep, {}},
    {P, 2, 98, kDirect, kFromBox, kPage, "Frame9", false, "Label13_2", 7, 2, 0, 0, kKeep, {}},
    {S, 0, 63, kDirect, kFromBox, kPage, "Frame11", false, "Label15_0", 8, 3, 0, 0, kKeep, {}},
    {S, 1, 97, kDirect, kFromBox, kPage, "Frame11", false, "Label15_4", 0, 3, 0, 0, kKeep, numbers(0, 7)},
    {S, 2, 65, kDirect, kFromBox, kPage, "Frame11", false, "Label15_1", 22, 3, 0, 0, kKeep, {}},
    {S, 3, 74, kDirect, kFromBox, kPage, "Frame11", false, "Label15_2", 23, 3, 0, 0, kKeep, {}},
    {S, 4, 73, kDirect, kFromBox, kPage, "Frame11", false, "Label15_3", 0, 3, 0, 0, kKeep, offOn},
    {S, 5, 124, kDirect, kFromBox, kPage, "Frame11", false, "Label15_5", 24, 3, 0, 0, kKeep, {}},
    {S, 6, 23, kDirect, kFromBox, kSetting, "setting", false, "Label27_0", 0, 3, 0, kKeep, 0, manualAuto},
    {S, 7, 25, kDirect, kFromBox, kSetting, "setting", false, "Label27_1", 0, 3, 0, kKeep, 0, manualAuto},
    {S, 8, 42, kDirect, kFromBox, kSetting, "setting", false, "Label27_2", 25, 3, 0, kKeep, 0, {}},
    {S, 9, 145, kDirect, kFromBox, kSetting, "setting", false, "Label27_3", 9, 3, 0, kKeep, 0, {}},
    {S, 10, 88, kDirect, kFromBox, kSetting, "setting", false, "Label27_4", 26, 3, 0, kKeep, 0, {}},
    {S, 11, 89, kDirect, kFromBox, kSetting, "setting", false, "Label27_5", 26, 3, 0, kKeep, 0, {}},
    {S, 12, 90, kDirect, kFromBox, kSetting, "setting", false, "Label27_6", 27, 3, 0, kKeep, 0, {}},
    {BoxArray::Preset, 0, 123, kDirect, kFromBox, kPage, "Frame14", false, "Label20", 28, 4, 1, 1, 0, {}},
    {T, 0, 49, kDirect, kPass, kPage, "Frame18", true, "Label24_0", 10, 5, 0, 0, kKeep, {}},
    {T, 1, 48, kOneBased, kPass, kPage, "Frame18", true, "Label24_1", 0, 5, 2, 2, kKeep, numbers(1, 5)},
    {BoxArray::Mem, 0, kNone, ValueRule::None, WriteSource::Nothing, kPage, "Frame_MEMORY", false, "Label29_0", 0, 6, 0, 0, 0, {"OFF", "ON", "一時解除"}, "Write Protect"},
    {R, 0, 101, kDirect, kFromBox, kPage, "Frame14", false, "Label60_0", 0, 7, 0, 0, kKeep, offOn},
    {R, 1, 116, kDirect, kFromBox, kPage, "Frame14", false, "Label60_1", 0, 7, 0, 0, kKeep, offOn},
    {R, 2, 80, kDirect, kFromBox, kPage, "Frame14", false, "Label60_2", 11, 7, 0, 0, kKeep, {}},
    {R, 3, 104, kDirect, kFromBox, kPage, "Frame14", false, "Label60_3", 12, 7, 0, 0, kKeep, {}},
    {R, 4, 64, kDirect, kFromBox, kPage, "Frame14", false, "Label60_4", 13, 7, 0, 0, kKeep, {}},
    // "Receiver range" is shown, but a write always sends "Amateur Bands".
    {R, 5, 118, kDirect, WriteSource::Fixed, kPage, "Frame14", true, "Label60_5", 14, 7, 0, 0, kKeep, {}, nullptr, 0x01},
    {R, 6, 4, kDirect, kFromBox, kSetting, "setting", false, "Label60_6", 0, 7, 0, kKeep, 0, numbers(0, 9)},
    {R, 7, 5, kDirect, kFromBox, kSetting, "setting", false, "Label60_7", 0, 7, 0, kKeep, 0, numbers(0, 9)},
    {C, 0, 38, kDirect, kFromBox, kPage, "Frame17", false, "Label22", 31, 8, 0, 0, kKeep, {}},
    // Scan skip: the set-up leaves it at 0, the "Set Mode" Reset at 1.
    {C, 1, 35, kDirect, kFromBox, kPage, "Frame17", false, "Label23_0", 32, 8, 0, 1, kKeep, {}},
    {C, 2, 37, kDirect, kFromBox, kPage, "Frame17", false, "Label23_1", 33, 8, 0, 0, kKeep, {}},
    {C, 3, 36, kDirect, kFromBox, kPage, "Frame17", false, "Label23_2", 34, 8, 0, 0, kKeep, {}},
    {C, 4, 16, kDirect, kFromBox, kPage, "Frame17", false, "Label23_3", 0, 8, 0, 0, kKeep, scanTimes},
    {C, 5, 17, kDirect, kFromBox, kPage, "Frame17", false, "Label23_4", 0, 8, 0, 0, kKeep, scanTimes},
    {C, 6, 18, kDirect, kFromBox, kPage, "Frame17", false, "Label23_5", 0, 8, 0, 0, kKeep, scanTimes},
    {C, 7, 19, kDirect, kFromBox, kPage, "Frame17", false, "Label23_6", 0, 8, 0, 0, kKeep, scanTimes},
    {Rp, 0, 78, kDirect, kPass, kPage, "Frame12", true, "Label16_0", 29, 9, 1, 1, kKeep, {}},
    {Rp, 1, kNone, ValueRule::None, WriteSource::Nothing, kPage, "Frame12", true, "Label16_1", 0, 9, 0, 0, kKeep, {"-5.000", "OFF", "+5.000"}, "Repeater shift"},
    {Rp, 2, kNone, ValueRule::None, WriteSource::Nothing, kPage, "Frame12", true, "Label16_2", 0, 9, 0, 0, kKeep, encodingTones(), "Encoding Tone"},
    {Rp, 3, 72, kDirect, kPass, kPage, "Frame12", true, "Label16_3", 30, 0, 0, 0, kKeep, {}},
    {K, 0, 100, kDirect, kFromBox, kPage, "Frame19", false, "Label25_0", 35, 10, 5, 5, kKeep, {}},
    {K, 1, 41, kDirect, kFromBox, kPage, "Frame19", false, "Label25_1", 36, 10, 0, 0, kKeep, {}},
    {K, 2, 40, kDirect, kFromBox, kPage, "Frame19", false, "Label25_2", 37, 10, 0, 0, kKeep, {}},
    {K, 3, 122, kDirect, kFromBox, kPage, "Frame19", false, "Label25_3", 38, 10, 0, 0, kKeep, {}},
    {K, 4, 94, kDirect, kFromBox, kPage, "Frame19", false, "Label25_4", 39, 10, 0, 0, kKeep, {}},
    {K, 5, 93, ValueRule::DialRing, kFromBox, kPage, "Frame19", false, "Label25_5", 0, 10, 0, 0, kKeep,
     {"Freq:Top\u3000Vol:Lower", "Freq:Lower\u3000Vol:Top", "Squelch:Top\u3000Freq:Lower", "Squelch:Lower\u3000Freq:Top"}},
    {K, 6, 53, ValueRule::ItemCode, kFromBox, kPage, "Frame19", false, "Label25_6", 16, 10, 0, 0, kKeep, {}},
    {K, 7, 96, ValueRule::ItemCode, kFromBox, kPage, "Frame19", false, "Label25_7", 16, 10, 1, 1, 1, {}},
    {K, 8, 39, kDirect, kFromBox, kPage, "Frame19", false, "Label25_8", 17, 10, 0, 0, kKeep, {}},
    {K, 9, 57, kDirect, kFromBox, kPage, "Frame19", false, "Label25_9", 0, 10, 0, 0, kKeep, {"OFF", "LOCK1", "LOCK2"}},
    {K, 10, 61, kDirect, kFromBox, kPage, "Frame19", false, "Label25_10", 0, 10, 0, 0, kKeep, {"Main", "Sub"}},
    {K, 11, 141, kDirect, kFromBox, kPage, "Frame19", false, "Label25_11", 40, 10, 0, 0, kKeep, {}},
    {K, 12, kNone, ValueRule::None, WriteSource::Nothing, kPage, "Frame19", false, "Label25_12", 18, 0, 0, 0, kKeep, {}},
    {So, 0, 47, kDirect, kFromBox, kPage, "Frame10", false, "Label14_0", 0, 11, 2, 2, kKeep, {"OFF", "1", "2", "3", "4"}},
    {So, 1, 32, kDirect, kFromBox, kPage, "Frame10", false, "Label14_1", 15, 11, 0, 0, kKeep, {}},
    {So, 2, 77, kDirect, kFromBox, kPage, "Frame10", false, "Label14_2", 0, 11, 0, 0, kKeep, offOn},
    {So, 3, 68, kOneBased, kFromBox, kSetting, "setting", false, "Label14_3", 0, 11, 0, kKeep, 0, numbers(1, 4)},
    {So, 4, 2, kDirect, kFromBox, kSetting, "setting", false, "Label14_4", 0, 11, 0, kKeep, 0, numbers(0, 20)},
    {So, 5, 3, kDirect, kFromBox, kSetting, "setting", false, "Label14_5", 0, 11, 0, kKeep, 0, numbers(0, 20)},
  };
  // clang-format on
}

// Example: (Key, 6) gives "Set_Mode_Key_6", while (Combo2, 0) gives "Combo2".
std::string objectName(BoxArray array, int index) {
  std::string name = arrayName(array);
  if (!isSingleBox(array))
    name += "_" + std::to_string(index);
  return name;
}

// Turns each Row into a SetModeBox in the same order. The two empty braces are the language lists,
// which are filled just below.
std::vector<SetModeBox> buildBoxes() {
  std::vector<SetModeBox> boxes;
  for (const Row &r : rows()) {
    SetModeBox box{r.array,
                   r.index,
                   objectName(r.array, r.index),
                   r.byte,
                   r.rule,
                   r.source,
                   r.fixedValue,
                   r.panel,
                   r.frame,
                   r.hidden,
                   r.label,
                   r.caption,
                   r.refillStep,
                   r.sdGroup,
                   r.startPosition,
                   r.pageReset,
                   r.settingReset,
                   {},
                   {}};
    // A box refilled by the language switch gets distinct Japanese and English lists. Otherwise
    // the fixed items serve both languages, so switching language leaves that box's texts
    // unchanged.
    if (r.refillStep > 0) {
      ItemPair items = listStep(r.refillStep);
      box.japanese = std::move(items.japanese);
      box.english = std::move(items.english);
    } else {
      box.japanese = r.fixedItems;
      box.english = r.fixedItems;
    }
    boxes.push_back(std::move(box));
  }
  // Row-indexed arrays such as SetModePositions and the page's boxes are sized by
  // kSetModeBoxCount. A table of any other length is rejected here, before any lookup can index
  // past it.
  if (boxes.size() != static_cast<std::size_t>(kSetModeBoxCount))
    throw std::logic_error("set-mode table: wrong number of rows");
  return boxes;
}

} // namespace

// The function-local static is built on the first call and initialised only once even with
// concurrent callers. If buildBoxes throws, the exception reaches that first caller.
const std::vector<SetModeBox> &setModeBoxes() {
  static const std::vector<SetModeBox> boxes = buildBoxes();
  return boxes;
}

// Searches linearly in row order and returns the first row whose array and index both match, or -1
// when no row has that pair.
int setModeRow(BoxArray array, int index) {
  const auto &boxes = setModeBoxes();
  for (std::size_t r = 0; r < boxes.size(); ++r)
    if (boxes[r].array == array && boxes[r].index == index)
      return static_cast<int>(r);
  return -1;
}

// Copies each row's startPosition into the slot of its row number. The length check in buildBoxes
// keeps the row count equal to kSetModeBoxCount.
SetModePositions startPositions() {
  SetModePositions p{};
  const auto &boxes = setModeBoxes();
  for (std::size_t r = 0; r < boxes.size(); ++r)
    p[r] = boxes[r].startPosition;
  return p;
}

// Returns the fixed caption table, in the order in which the language switch applies it.
const std::array<CaptionText, kCaptionCount> &captionTexts() {
  return kCaptions;
}

// Lists the rows of one SD group in table order. Group 0 always yields an empty list, because rows
// marked 0 belong to no group.
std::vector<int> sdGroupRows(int group) {
  std::vector<int> rows;
  const auto &boxes = setModeBoxes();
  for (std::size_t r = 0; r < boxes.size(); ++r)
    if (group != 0 && boxes[r].sdGroup == group)
      rows.push_back(static_cast<int>(r));
  return rows;
}

} // namespace memedit

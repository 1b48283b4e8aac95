/*
 * Feeds short scripts to ParseScript and checks either the exact error messages or the commands
 * that come out. The name "t.robo" is just a label that appears in positions; included text comes
 * from a reader callback, here backed by a map in memory. References to game content are parsed
 * first and filled in later by ResolveContent, which needs the JSON and reports errors of its own.
 * The tests for references therefore run both stages in that order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "game/script/Script.h"

namespace robo::script {
namespace {

struct BadScript {
  const char* text;
  const char* error;  // the whole first message
};

// Every bad form reports file:line:column and what was expected.
TEST(ScriptParser, ReportsEveryBadFormWithItsPosition) {
  // Lines and columns count from 1. A wrong word is reported where it starts, a missing one just
  // past the end of the text: "seed x" gives column 6, "seed" column 5. Set-up commands must come
  // before boot, while commands such as wait need it first. An unclosed block is reported where it
  // was opened. The command limit applies to the unrolled total, so two nested repeats of 2000
  // make 4000000 and fail at the inner command.
  const BadScript cases[] = {
      {"fly away", "t.robo:1:1: unknown command 'fly': expected one of seed, fps, pref, remote, ads, date, boot, "
                   "relaunch, wait, frames, press, call, input, axis, expect, dump, include, repeat"},
      {"seed", "t.robo:1:5: expected a seed"},
      {"seed -3", "t.robo:1:6: expected a seed from 0 to 9223372036854775807, found -3"},
      {"seed x", "t.robo:1:6: expected a seed (a whole number), found 'x'"},
      {"fps 0", "t.robo:1:5: expected frames per second from 1 to 1000, found 0"},
      {"pref Coins", "t.robo:1:11: expected a preference value"},
      {"pref \"Car 1\" 1.5", "t.robo:1:14: expected a preference value (a whole number), found '1.5'"},
      {"pref Coins 1 2", "t.robo:1:14: expected the end of the line, found '2'"},
      {"remote ShowAdsAndroid maybe", "t.robo:1:23: expected a remote value (true|false), found 'maybe'"},
      {"remote fetch later", "t.robo:1:14: expected a fetch outcome (ok|throttled|failed|pending), found 'later'"},
      {"ads fill 2", "t.robo:1:10: expected a fill rate from 0 to 1, found 2"},
      {"ads banner", "t.robo:1:5: expected an ads setting (fill|latency|video|close-early), found 'banner'"},
      {"date 2026-02-30", "t.robo:1:6: expected a date YYYY-MM-DD (years 1970 to 9999) or +N days, found '2026-02-30'"},
      {"date +3 weeks", "t.robo:1:9: expected 'days' (days|day), found 'weeks'"},
      {"wait 1", "t.robo:1:1: wait before boot: expected 'boot' first"},
      {"boot\nboot", "t.robo:2:1: the game is already booted: expected 'relaunch' for a second start"},
      {"boot\nseed 3", "t.robo:2:1: seed is a set-up command: expected it before boot"},
      {"boot\nads fill 0.5", "t.robo:2:1: ads fill is a set-up command: expected it before boot"},
      {"boot\nwait 4000", "t.robo:2:6: expected seconds to wait from 0 to 3600, found 4000"},
      {"boot\nframes 0", "t.robo:2:8: expected a frame count from 1 to 1000000, found 0"},
      {"boot\npress StartGame", "t.robo:2:7: expected Component.field, found 'StartGame'"},
      {"boot\npress Menu.", "t.robo:2:12: expected a field name after 'Menu.', found ''"},
      {"boot\npress Menu.Start[1]", "t.robo:2:7: expected Component.Handler without an index"},
      {"boot\ninput hold Fire1", "t.robo:2:7: expected an input action (down|up|tap), found 'hold'"},
      {"boot\naxis Horizontal 2", "t.robo:2:17: expected an axis value from -1 to 1, found 2"},
      {"boot\nexpect", "t.robo:2:7: expected a check (scene|build-index|pref|timescale|field|active|text|fill|position|"
                       "interactable|enabled|playing|target|log|sound|ad|network|analytics)"},
      {"boot\nexpect no pref Coins 1", "t.robo:2:11: 'expect no' takes scene, log, sound, ad, network or analytics, "
                                        "not 'pref'"},
      {"boot\nexpect pref Coins lots", "t.robo:2:19: expected a preference value or 'absent' (a number), found 'lots'"},
      {"boot\nexpect active A.b maybe", "t.robo:2:19: expected yes or no (yes|no), found 'maybe'"},
      {"boot\nexpect field A.b[x] 1", "t.robo:2:18: expected an index from 0 to 1000000, found 'x'"},
      {"boot\nexpect position A.b 1 2", "t.robo:2:24: expected the z coordinate"},
      {"boot\nexpect position Panel 1 2 3", "t.robo:2:17: expected Component.field or an object path starting with "
                                             "'/', found 'Panel'"},
      {"boot\nexpect target A.b Camera", "t.robo:2:19: expected an object path starting with '/', or 'none', "
                                          "found 'Camera'"},
      {"boot\nexpect log loud \"x\"", "t.robo:2:12: expected a log level (info|warning|error), found 'loud'"},
      {"boot\nexpect log info", "t.robo:2:16: expected the logged text"},
      {"boot\nexpect ad showBannerAd keyword", "t.robo:2:31: expected a keyword after 'keyword'"},
      {"boot\nexpect ad showBannerAd A extra npa", "t.robo:2:35: expected an extra's value"},
      {"boot\nexpect ad showBannerAd A B", "t.robo:2:26: expected 'keyword', 'extra' or the end of the line, found 'B'"},
      {"boot\nexpect network load banner", "t.robo:2:16: expected what the network received (request|show), "
                                            "found 'load'"},
      {"boot\nexpect network show video", "t.robo:2:21: expected an ad format (banner|interstitial|rewarded), "
                                           "found 'video'"},
      {"boot\nexpect analytics level_start level", "t.robo:2:30: expected PARAM=VALUE, found 'level'"},
      {"boot\nexpect scene \"Main", "t.robo:2:14: string is not closed: expected '\"'"},
      {"boot\nexpect text A.b \"a\\n\"", "t.robo:2:19: unknown escape in string: expected \\\" or \\\\"},
      {"boot\nexpect text A.b \"a\"b", "t.robo:2:20: expected a space after the string"},
      {"boot\nexpect text A.b a\"b\"", "t.robo:2:18: unexpected '\"' inside a word: expected a space before the string"},
      {"boot\nexpect field A.b $coins", "t.robo:2:18: expected a reference of the form $content.path"},
      {"boot\nexpect field A.b $content.", "t.robo:2:27: expected a field name after '.'"},
      {"boot\nexpect field A.b $content.a[1", "t.robo:2:30: expected ']'"},
      {"boot\nexpect field A.b $content.a*", "t.robo:2:29: expected a number or a $content reference"},
      {"boot\nexpect field A.b $content.a%2", "t.robo:2:28: expected '+', '-', '*', '/' or the end of the value, found '%'"},
      {"repeat 3\n", "t.robo:1:9: expected '{' after the repeat count"},
      {"repeat x {", "t.robo:1:8: expected a repeat count (a whole number), found 'x'"},
      {"repeat 2 {\nboot", "t.robo:1:1: block opened here is not closed: expected '}'"},
      {"}", "t.robo:1:1: '}' without an open block"},
      {"repeat 2 { boot", "t.robo:1:12: expected the end of the line, found 'boot'"},
      {"repeat 2000 {\nrepeat 2000 {\nboot\n}\n}", "t.robo:3:1: more than 1000000 commands once repeats are unrolled"},
      {"include", "t.robo:1:8: expected a file name after include"},
      {"include other.robo", "t.robo:1:9: include is not available here"},
      {"\"boot\"", "t.robo:1:1: expected a command, found a string"},
      {"boot\nrelaunch now", "t.robo:2:10: expected the end of the line, found 'now'"},
      {"relaunch", "t.robo:1:1: relaunch before boot: expected 'boot' first"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.text);
    Script s = ParseScript(c.text, "t.robo");
    // Has to be an ASSERT, because front() on an empty error list is undefined. It also ends the
    // loop at the first script that parses without an error.
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.errors.front(), c.error);
    // One error empties the whole command list, even when earlier lines were good, such as the
    // boot before "wait 4000". A half-read script can't be run by mistake.
    EXPECT_TRUE(s.commands.empty());
  }
}

TEST(ScriptParser, ReportsEveryBadLineNotOnlyTheFirst) {
  Script s = ParseScript("fps x\nboot\nwait\nexpect scene\n", "t.robo");
  ASSERT_EQ(s.errors.size(), 3u);
  EXPECT_EQ(s.errors[0], "t.robo:1:5: expected frames per second (a whole number), found 'x'");
  EXPECT_EQ(s.errors[1], "t.robo:3:5: expected seconds to wait");
  EXPECT_EQ(s.errors[2], "t.robo:4:13: expected a scene name");
}

TEST(ScriptParser, ReadsCommandsValuesAndBlocks) {
  Script s = ParseScript(
      "# set-up\n"
      "seed 7\n"
      "pref \"Robot 1\" 1   # quoted key\n"
      "ads close-early\n"
      "boot\n"
      "repeat 2 {\n"
      "  press LevelSelectionManager.LevelBtnClicked 3\n"
      "}\n"
      "expect text GamePlayManager.killPointText \"0 / \\\"10\\\"\"\n"
      "expect no log warning prefix \"Sound: \"\n"
      "expect ad showInterstitialPreLoadAd interOnPauseAdUnitId keyword game extra npa 1\n"
      "expect analytics level_start level=0 name=\"a b\"\n"
      "date +2 days\n",
      "t.robo");
  // The streamed text is evaluated only when the assertion fails, so front() isn't called on an
  // empty list when parsing succeeds.
  ASSERT_TRUE(s.ok()) << s.errors.front();
  // The comment line makes no command, and the press inside the block belongs to the repeat, so
  // fourteen lines of text give ten commands. The date shift after boot is accepted, unlike a seed
  // there.
  ASSERT_EQ(s.commands.size(), 10u);
  // The key is stored without its quotes and keeps its space. The comment at the end of the line
  // is ignored.
  EXPECT_EQ(s.commands[1].word, "Robot 1");
  EXPECT_EQ(s.commands[1].value->i, 1);
  EXPECT_EQ(s.commands[2].op, Op::AdsCloseEarly);
  // A repeat stays one command with a count and a body; the parser doesn't copy the body out into
  // the list.
  const Command& rep = s.commands[4];
  ASSERT_EQ(rep.op, Op::Repeat);
  EXPECT_EQ(rep.count, 2);
  ASSERT_EQ(rep.body.size(), 1u);
  EXPECT_EQ(rep.body[0].target->Text(), "LevelSelectionManager.LevelBtnClicked");
  EXPECT_EQ(rep.body[0].value->kind, Value::Kind::Int);
  // The script holds the escapes \" around 10, and the stored value has them turned into plain
  // quotes.
  EXPECT_EQ(s.commands[5].value->s, "0 / \"10\"");
  // The words "no" and "prefix" become flags on the command and don't take the place of the level
  // or the text.
  EXPECT_TRUE(s.commands[6].negated);
  EXPECT_TRUE(s.commands[6].prefix);
  const Command& ad = s.commands[7];
  EXPECT_EQ(ad.word, "showInterstitialPreLoadAd");
  // The bare word after the method name goes into value, while keyword and extra fill lists of
  // their own. An extra is a pair of name and value, here npa and 1.
  EXPECT_EQ(ad.value->s, "interOnPauseAdUnitId");
  EXPECT_EQ(ad.keywords, std::vector<std::string>{"game"});
  ASSERT_EQ(ad.extras.size(), 1u);
  EXPECT_EQ(ad.extras[0].second.Text(), "1");
  const Command& an = s.commands[8];
  // Names and values are parallel lists: index 1 holds "name" in one and "a b" in the other. A
  // quoted value may follow the equals sign directly and contain a space.
  EXPECT_EQ(an.names, (std::vector<std::string>{"level", "name"}));
  EXPECT_EQ(an.values[1].s, "a b");
  EXPECT_EQ(s.commands[9].op, Op::DateShift);
  EXPECT_EQ(s.commands[9].value->i, 2);
}

TEST(ScriptParser, IncludesFilesRelativeToTheIncludingOneAndRefusesCycles) {
  // Keys are the full paths the parser asks for, after joining the including file's folder with
  // the name. In dir/menu.robo, "sub/more.robo" becomes "dir/sub/more.robo".
  std::map<std::string, std::string> files{
      {"dir/menu.robo", "press MainMenuManager.StartGame\ninclude sub/more.robo\n"},
      {"dir/sub/more.robo", "expect scene MainMenu\n"},
      {"dir/loop.robo", "include loop.robo\n"},
  };
  // The reader returns the text, or nullopt with a reason in error. It captures the map by
  // reference, so a file added later in the test can be found as well.
  IncludeReader reader = [&](const std::filesystem::path& p, std::string* error) -> std::optional<std::string> {
    auto it = files.find(p.string());
    if (it == files.end()) {
      *error = "no such file";
      return std::nullopt;
    }
    return it->second;
  };
  Script s = ParseScript("boot\ninclude menu.robo\nwait 1\n", "dir/main.robo", reader);
  ASSERT_TRUE(s.ok()) << s.errors.front();
  // Included commands take the place of the include line, which leaves no command itself: boot,
  // the press from menu.robo, the expect from sub/more.robo, then wait. Each keeps the position in
  // its own file, so later messages can point there.
  ASSERT_EQ(s.commands.size(), 4u);
  EXPECT_EQ(s.commands[1].pos.ToString(), "dir/menu.robo:1:1");
  EXPECT_EQ(s.commands[2].pos.ToString(), "dir/sub/more.robo:1:1");

  Script cycle = ParseScript("include loop.robo\n", "dir/main.robo", reader);
  ASSERT_FALSE(cycle.ok());
  // The first include of loop.robo is fine; the error belongs to the line inside it that names the
  // same file again. Without this check the parser would never finish.
  EXPECT_EQ(cycle.errors.front(), "dir/loop.robo:1:9: include of 'loop.robo' includes itself");

  Script missing = ParseScript("include gone.robo\n", "dir/main.robo", reader);
  ASSERT_FALSE(missing.ok());
  // The position is that of the file name in the including script, since the missing file has
  // none. The reader's own reason ends the message.
  EXPECT_EQ(missing.errors.front(), "dir/main.robo:1:9: cannot read included file 'dir/gone.robo': no such file");

  // A set-up command in an include after boot is caught like any other.
  files["dir/late.robo"] = "seed 2\n";
  Script late = ParseScript("boot\ninclude late.robo\n", "dir/main.robo", reader);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.errors.front(), "dir/late.robo:1:1: seed is a set-up command: expected it before boot");
}

TEST(ScriptParser, ResolvesContentReferencesOrNamesTheMissingPart) {
  // Numbers of both kinds and a text, so that the tests can tell whether a result stays whole,
  // becomes a fraction or can't be used in arithmetic.
  auto content = nlohmann::json::parse(R"({"levels": [{"killTarget": 500, "coinReward": 50, "objective": "Kill"}],
                                           "playerHealth": 100.5})");
  Script s = ParseScript(
      "boot\n"
      "expect field A.b $content.levels[0].coinReward*2+1\n"
      "expect field A.b -$content.playerHealth\n"
      "expect fill A.b 20/$content.levels[0].killTarget*2\n"
      "expect text A.b $content.levels[0].objective\n"
      "expect text A.b \"0 / ${content.levels[0].killTarget}\"\n",
      "t.robo");
  ASSERT_TRUE(s.ok()) << s.errors.front();
  // Resolving writes the results into the script's own commands, which is why the values below are
  // read from s afterwards. An empty list means that each reference was found.
  EXPECT_TRUE(ResolveContent(s, &content).empty());
  EXPECT_EQ(s.commands[1].value->kind, Value::Kind::Int);
  // 50 * 2 + 1 = 101. Whole operands with these operators keep the result an Int.
  EXPECT_EQ(s.commands[1].value->i, 101);
  EXPECT_EQ(s.commands[2].value->kind, Value::Kind::Float);
  EXPECT_DOUBLE_EQ(s.commands[2].value->f, -100.5);
  EXPECT_EQ(s.commands[3].value->kind, Value::Kind::Float);
  // Evaluated from left to right with a fractional quotient: 20 / 500 = 0.04, then 0.04 * 2 =
  // 0.08. Whole-number division would give 0, and multiplying first would give 20 / 1000 = 0.02.
  EXPECT_DOUBLE_EQ(s.commands[3].value->f, 0.08);
  EXPECT_EQ(s.commands[4].value->s, "Kill");
  // Inside a quoted string a reference is written ${...} and replaced by its text, with the rest
  // of the string kept.
  EXPECT_EQ(s.commands[5].value->s, "0 / 500");

  Script byZero = ParseScript("boot\nexpect fill A.b 1/$content.levels[0].killTarget*0\n", "t.robo");
  ASSERT_TRUE(byZero.ok());
  EXPECT_TRUE(ResolveContent(byZero, &content).empty()) << "(1 / 500) * 0";
  Script byZero2 = ParseScript("boot\nexpect fill A.b 1/-0\n", "t.robo");
  // Arithmetic is read only where a $content reference takes part, so this text is refused by the
  // parser and never reaches ResolveContent.
  EXPECT_FALSE(byZero2.ok()) << "not an expression without a reference";
  Script byZero3 = ParseScript("boot\nexpect fill A.b $content.playerHealth/0\n", "t.robo");
  // Parsing succeeds because the division is carried out only when the reference is resolved. The
  // error then points at the divisor, column 39, and not at the start of the expression.
  ASSERT_TRUE(byZero3.ok());
  auto zeroErrors = ResolveContent(byZero3, &content);
  ASSERT_EQ(zeroErrors.size(), 1u);
  EXPECT_EQ(zeroErrors[0], "t.robo:2:39: division by zero");
  Script bad = ParseScript("boot\nexpect field A.b 1+$content.levels[3].killTarget\n", "t.robo");
  ASSERT_TRUE(bad.ok());
  auto errors = ResolveContent(bad, &content);
  ASSERT_EQ(errors.size(), 1u);
  // The content has one level, so index 3 is the first step that fails. The message gives the
  // whole reference and then, in brackets, the part where the lookup stopped.
  EXPECT_EQ(errors[0], "t.robo:2:20: $content.levels[3].killTarget names nothing in the content (no $content.levels[3])");

  Script text = ParseScript("boot\nexpect field A.b $content.levels[0].objective*2\n", "t.robo");
  errors = ResolveContent(text, &content);
  ASSERT_EQ(errors.size(), 1u);
  // The same reference resolves to "Kill" when it stands alone; multiplying it is what makes the
  // text an error.
  EXPECT_EQ(errors[0], "t.robo:2:18: $content.levels[0].objective is not a number");

  Script inside = ParseScript("boot\nexpect text A.b \"x ${content.levels[0]} ${content.nope}\"\n", "t.robo");
  errors = ResolveContent(inside, &content);
  // Both references in the string are bad, yet one error is expected: the first, where levels[0]
  // is a whole object and has no single text to insert. Its column, 20, is that of the reference
  // inside the string.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "t.robo:2:20: $content.levels[0] is not a single value");
}

}  // namespace
}  // namespace robo::script

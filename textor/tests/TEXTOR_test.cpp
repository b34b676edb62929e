// Textor through its program (command line), its dialog, and gcc compiling the output.
#include "DIALOG.h"
#include "TEXTOR.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/textor_test_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Outcome {
  int code;
  std::string err;
};

// Runs the textor program with one argument, as a shell would pass it.
Outcome RunTextor(const std::string& arg, const fs::path& dir) {
  fs::path err = dir / "stderr.txt";
  std::string cmd = "'" NUVEL_BIN_DIR "/textor' '" + arg + "' 2>'" + err.string() + "'";
  int st = std::system(cmd.c_str());
  return Outcome{WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFile(err)};
}

const std::string kBom = "\xEF\xBB\xBF";

TEST(Textor, ConversionCasesThroughTheProgram) {
  struct Case {
    std::string source, output;
  } cases[] = {
      {"", "\"\""},
      {"A\r\nB", "\"A\"\n\"B\""},
      {"\xC3\x84" "b", "\"\\xc3\\x84\"\"b\""},
      {"\xC3\xA4l", "\"\\xc3\\xa4l\""},
      {"\xC3\xA4\tb", "\"\\xc3\\xa4\"\"b\""},       // the tab is dropped, the split stays
      {"\xC3\xA4\r" "b", "\"\\xc3\\xa4\"\n\"b\""},  // a new line clears the flag
      {"say \"hi\\\"", "\"say \\\"hi\\\\\\\"\""},
      {"\xE2\x82\xAC" "F0", "\"\\xe2\\x82\\xac\"\"F0\""},
      {std::string("ab\0cd", 5), "\"ab\""},  // a zero byte ends the text
      {"a?\?=b?\t?", "\"a?\\?=b?\\?\""},        // a '?' after a '?' is escaped: no trigraph
  };
  TempDir t;
  for (const Case& c : cases) {
    fs::path src = t.path / "text.txt";
    WriteFile(src, kBom + c.source);
    Outcome r = RunTextor(src.string(), t.path);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(t.path / "text.c"), c.output) << "source: " << c.source;
  }
}

TEST(Textor, FailuresOnTheCommandLine) {
  TempDir t;
  // No byte order mark, or a source shorter than one: the existing output stays.
  for (std::string bad : {std::string("plain text"), std::string("\xEF\xBB"), std::string()}) {
    WriteFile(t.path / "a.txt", bad);
    WriteFile(t.path / "a.c", "keep");
    Outcome r = RunTextor((t.path / "a.txt").string(), t.path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Source file is not a UTF8 file"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(t.path / "a.c"), "keep");
  }
  Outcome missing = RunTextor((t.path / "none.txt").string(), t.path);
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos);

  // A C source is not converted, silently.
  WriteFile(t.path / "Readme.C", kBom + "x");
  Outcome csrc = RunTextor((t.path / "Readme.C").string(), t.path);
  EXPECT_EQ(csrc.code, 0);
  EXPECT_EQ(csrc.err, "");
  EXPECT_EQ(ReadFile(t.path / "Readme.C"), kBom + "x");

  // The output cannot be written (a folder has its name): reported, nothing left behind.
  WriteFile(t.path / "b.txt", kBom + "x");
  fs::create_directory(t.path / "b.c");
  fs::create_directory(t.path / "b.c" / "inside");
  Outcome wr = RunTextor((t.path / "b.txt").string(), t.path);
  EXPECT_EQ(wr.code, 1);
  EXPECT_NE(wr.err.find("Error writing file"), std::string::npos) << wr.err;
  int entries = 0;
  for (auto& e : fs::directory_iterator(t.path)) entries += e.path().filename().string().rfind("b.c.", 0) == 0;
  EXPECT_EQ(entries, 0);
}

TEST(Textor, NamesFromTheArgument) {
  TempDir t;
  fs::path src = t.path / "my file.txt";
  WriteFile(src, kBom + "x");
  Outcome quoted = RunTextor("  \"" + src.string() + "\"", t.path);
  EXPECT_EQ(quoted.code, 0) << quoted.err;
  EXPECT_EQ(ReadFile(t.path / "my file.c"), "\"x\"");

  std::string name;
  EXPECT_FALSE(TEXTOR_ParseArgument("\"unterminated", &name));
  EXPECT_FALSE(TEXTOR_ParseArgument("   ", &name));
  EXPECT_EQ(TEXTOR_OutputName("/d/x.y/readme"), "/d/x.y/readme.c");
  EXPECT_EQ(TEXTOR_OutputName("/d/text.txt"), "/d/text.c");
  std::string longName(600, 'n');
  EXPECT_EQ(TEXTOR_OutputName("/d/" + longName + ".txt"), "/d/" + longName + ".c");
}

// gcc compiles `const char s[] = <output>;` and the program prints the string back: it must
// be the source's bytes without the control bytes that are dropped.
TEST(Textor, OutputCompilesBackToTheSourceBytes) {
  std::string all;
  for (int c = 1; c <= 255; ++c) all += char(c);
  std::string longLine;
  for (int i = 0; i < 3000; ++i) longLine += "a\xC3\xA4" "1\"\\"[i % 5];
  std::vector<std::string> sources = {
      all, all + all, longLine, "line one\r\nline two\r\n\r\nend", "\\x41\"\\\"", "\xF0\x9F\x98\x80" "beef",
      "tab\there\x01\x1F\x7F", "what?\?! ?\?= ?\?( ?\?) ?\?< ?\?> ?\?/ ?\?' ?\?- ?\?\?= ?\t?\?",  // no trigraphs in strict C
  };
  TempDir t;
  for (size_t i = 0; i < sources.size(); ++i) {
    fs::path src = t.path / ("s" + std::to_string(i) + ".txt");
    WriteFile(src, kBom + sources[i]);
    ASSERT_EQ(RunTextor(src.string(), t.path).code, 0);
    fs::path prog = t.path / "p.c";
    WriteFile(prog, "#include <stdio.h>\nconst char s[] =\n" + ReadFile(t.path / ("s" + std::to_string(i) + ".c")) +
                        ";\nint main(void) { fwrite(s, 1, sizeof s - 1, stdout); return 0; }\n");
    std::string cmd = "gcc -std=c99 -Wall -Werror -o '" + (t.path / "p").string() + "' '" + prog.string() + "' && '" +
                      (t.path / "p").string() + "' > '" + (t.path / "out").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "source " << i;
    std::string expected;
    for (char c : sources[i])
      if (static_cast<unsigned char>(c) >= 0x20) expected += c;
    EXPECT_EQ(ReadFile(t.path / "out"), expected) << "source " << i;
  }
}

QApplication* App() {
  static int argc = 1;
  static char name[] = "textor_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

TEST(TextorDialog, ControlsMessagesAndOverwriteQuestion) {
  App();
  TextorDialog d;
  EXPECT_EQ(d.windowTitle(), "Textor");
  struct Ctl {
    const char* id;
    const char* text;
    QRect geometry;
  } ctls[] = {{"100", "Select file...", QRect(275, 25, 65, 23)},
              {"1", "Convert", QRect(15, 70, 65, 23)},
              {"101", "About", QRect(145, 70, 65, 23)},
              {"2", "Close", QRect(275, 70, 65, 23)}};
  for (const Ctl& c : ctls) {
    auto* b = d.findChild<QPushButton*>(c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(b->text(), c.text);
    EXPECT_EQ(b->geometry(), c.geometry);
  }
  auto* edit = d.findChild<QLineEdit*>("90");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isReadOnly());

  std::vector<std::pair<QString, QString>> shown;
  d.message = [&](const QString& title, const QString& text) { shown.emplace_back(title, text); };
  int asked = 0;
  bool answer = false;
  d.askOverwrite = [&] { return ++asked, answer; };
  d.OnConvert();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Error");
  EXPECT_EQ(shown[0].second, "No file selected");

  TempDir t;
  WriteFile(t.path / "x.txt", kBom + "new");
  WriteFile(t.path / "x.c", "old");
  d.SetFileName(QString::fromStdString((t.path / "x.txt").string()));
  EXPECT_EQ(edit->text(), QString::fromStdString((t.path / "x.txt").string()));
  d.OnConvert();  // No: the output stays
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile(t.path / "x.c"), "old");
  answer = true;
  d.OnConvert();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadFile(t.path / "x.c"), "\"new\"");
  EXPECT_EQ(shown.size(), 1u);

  WriteFile(t.path / "x.txt", "no mark");
  d.OnConvert();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].second, "Source file is not a UTF8 file");
}

}  // namespace

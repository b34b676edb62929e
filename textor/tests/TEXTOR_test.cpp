// Textor through its program (command line), its dialog, and gcc compiling the output.
#include "DIALOG.h"
#include "TEXTOR.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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
  // Without a byte order mark and not all UTF-8: the existing output stays.
  for (std::string bad : {std::string("caf\xE9"), std::string("\xEF\xBB"), std::string("ab\0cd", 5)}) {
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

}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> v;
  for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// A failed output names the output (not the source) and the system's reason; the old output
// stays and nothing else is left in the folder.
TEST(Textor, OutputFailuresNameTheOutputAndReason) {
  struct Case {
    const char* what;
    std::string limit;  // shell prefix
    bool folder;        // the output's name is taken by a folder
    std::string expected;
  } cases[] = {
      {"folder", "", true, "Could not create \"OUT\": Is a directory"},
      {"file-size limit", "ulimit -f 64; ", false, "Error writing file \"OUT\": File too large"},
  };
  for (const Case& c : cases) {
    TempDir t;
    fs::path src = t.path / "b.txt", out = t.path / "b.c";
    WriteFile(src, kBom + std::string(200000, 'x'));
    if (c.folder) fs::create_directories(out / "inside");
    else WriteFile(out, "keep");
    fs::path err = t.path / "stderr.txt";
    std::string cmd = c.limit + "'" NUVEL_BIN_DIR "/textor' '" + src.string() + "' 2>'" + err.string() + "'";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << c.what << ": status " << st;
    std::string expected = c.expected;
    expected.replace(expected.find("OUT"), 3, out.string());
    EXPECT_EQ(ReadFile(err), "Error: " + expected + "\n") << c.what;
    if (!c.folder) EXPECT_EQ(ReadFile(out), "keep") << c.what;
    EXPECT_EQ(Entries(t.path), (std::vector<std::string>{"b.c", "b.txt", "stderr.txt"})) << c.what;
  }
}

// An output that is a symbolic link: the file it points to gets the text, the link stays.
TEST(Textor, OutputLinkIsWrittenThrough) {
  TempDir t;
  fs::create_directory(t.path / "real");
  WriteFile(t.path / "real" / "strings.c", "old");
  fs::create_symlink("real/strings.c", t.path / "a.c");
  WriteFile(t.path / "a.txt", kBom + "new");
  Outcome r = RunTextor((t.path / "a.txt").string(), t.path);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(t.path / "a.c"));
  EXPECT_EQ(ReadFile(t.path / "real" / "strings.c"), "\"new\"");
  EXPECT_EQ(Entries(t.path / "real"), std::vector<std::string>{"strings.c"});
}

// Files as editors on Linux write them: no byte order mark, LF line ends, a final LF. The
// same texts with the mark give the same output; CR LF is one break, also where the CR ends
// one piece of the read and the LF begins the next.
TEST(Textor, LinuxEditorFilesLineEndsAndMarks) {
  struct Case {
    std::string source, output;
  } cases[] = {
      {"Hello\nWorld\n", "\"Hello\"\n\"World\"\n\"\""},
      {"A\r\nB\r\n", "\"A\"\n\"B\"\n\"\""},
      {"A\rB", "\"A\"\n\"B\""},
      {"A\r\n\nB", "\"A\"\n\"\"\n\"B\""},       // CR LF then an empty line
      {"A\n\rB", "\"A\"\n\"\"\n\"B\""},          // LF CR: two breaks
      {"\xC3\xA4\n" "b", "\"\\xc3\\xa4\"\n\"b\""},  // a line feed clears the escape flag too
      {"\xF0\x9F\x98\x80\n", "\"\\xf0\\x9f\\x98\\x80\"\n\"\""},
      {"", "\"\""},  // an empty file (touch) is valid UTF-8
      {std::string(65535, 'a') + "\r\nb", "\"" + std::string(65535, 'a') + "\"\n\"b\""},
  };
  TempDir t;
  for (const Case& c : cases) {
    for (const std::string& mark : {std::string(), kBom}) {
      fs::path src = t.path / "notes.txt";
      WriteFile(src, mark + c.source);
      fs::remove(t.path / "notes.c");
      Outcome r = RunTextor(src.string(), t.path);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(ReadFile(t.path / "notes.c") == c.output)
          << (mark.empty() ? "without" : "with") << " mark: " << c.source.substr(0, 40);
    }
  }
  // Without the mark every byte must be UTF-8; one bad sequence anywhere (also far beyond the
  // first piece read) rejects the file and leaves the old output.
  const char* bad[] = {"caf\xE9 au lait\n", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                       "\xF8\x88\x80\x80\x80", "\x80", "end\xC3", "end\xE2\x82"};
  for (const char* b : bad) {
    for (size_t pad : {size_t(0), size_t(200000)}) {
      WriteFile(t.path / "notes.txt", std::string(pad, 'x') + b);
      WriteFile(t.path / "notes.c", "keep");
      Outcome r = RunTextor((t.path / "notes.txt").string(), t.path);
      EXPECT_EQ(r.code, 1) << b;
      EXPECT_EQ(r.err, "Error: Source file is not a UTF8 file \"" + (t.path / "notes.txt").string() + "\"\n") << b;
      EXPECT_EQ(ReadFile(t.path / "notes.c"), "keep") << b;
    }
  }
}

// Peak memory of one textor run, in KiB.
long PeakKiB(const std::string& arg) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(NUVEL_BIN_DIR "/textor", "textor", arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  struct rusage ru = {};
  wait4(pid, &st, 0, &ru);
  return ru.ru_maxrss;
}

// A file without mark is rejected at its first bad byte, and the text is converted in pieces:
// neither a huge file of zeros without mark nor a long text costs memory of its size.
TEST(Textor, MemoryDoesNotGrowWithTheSource) {
  TempDir t;
  WriteFile(t.path / "tiny.txt", kBom + "x");
  long base = PeakKiB((t.path / "tiny.txt").string());
  {
    int fd = open((t.path / "huge.txt").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);  // 1 GiB of zeros, sparse: no mark
    close(fd);
  }
  EXPECT_LT(PeakKiB((t.path / "huge.txt").string()), base + 16 * 1024);
  EXPECT_FALSE(fs::exists(t.path / "huge.c"));
  const size_t kLong = 48 << 20;
  {
    // Written in pieces: a forked child's peak starts at what this process holds (and freed
    // memory may stay with the process, as under the address sanitizer).
    std::ofstream f(t.path / "long.txt", std::ios::binary);
    std::string piece(1 << 16, 'a');
    f << kBom;
    piece[1000] = '\xC3';
    for (size_t done = 0; done < kLong; done += piece.size()) {
      f.write(piece.data(), std::streamsize(std::min(piece.size(), kLong - done)));
      piece[1000] = 'a';
    }
  }
  EXPECT_LT(PeakKiB((t.path / "long.txt").string()), base + 16 * 1024);
  std::string expected = "\"" + std::string(1000, 'a') + "\\xc3\"\"" + std::string(kLong - 1001, 'a') + "\"";
  EXPECT_TRUE(ReadFile(t.path / "long.c") == expected);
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
    // the prescribed place and height; the width grows where the style needs more for the text
    EXPECT_EQ(b->pos(), c.geometry.topLeft()) << c.text;
    EXPECT_EQ(b->height(), 23) << c.text;
    EXPECT_GE(b->width(), 65) << c.text;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    int label = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    EXPECT_GE(label, b->fontMetrics().horizontalAdvance(b->text())) << c.text;  // the whole text shows
    EXPECT_LE(b->geometry().right(), d.width() - 1) << c.text;
  }
  EXPECT_GE(d.width(), 355);
  EXPECT_EQ(d.height(), 135);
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

  WriteFile(t.path / "x.txt", "no mark, not UTF-8: \xE9");
  d.OnConvert();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].second.toStdString(), "Source file is not a UTF8 file \"" + (t.path / "x.txt").string() + "\"");
}

}  // namespace

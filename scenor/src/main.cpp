/*
 * scenor: compiles a screen description (TOML) into the C records of the screen runtime.
 *   scenor APP.toml -o DIR [--depfile FILE]   writes DIR/<name>_screens.c and .h
 *   scenor APP.toml --binary FILE             writes the binary form (live preview)
 *   scenor --check APP.toml                   checks only
 *   scenor --dump APP.toml                    prints the records in words
 *   scenor --depends APP.toml                 prints the files the description reads
 *   scenor test APP.toml --sim PROGRAM        runs the description's UI tests
 * Errors go to stderr as "file:line:column: error: ..."; on an error nothing is written and
 * the exit code is 1 (2 for a wrong command line).
 */
#include "CLI.h"
#include "SAFEFILE.h"
#include "SCN.h"
#include "SCN_Res.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const char* Options() {
  return "  APP.toml -o DIR       write DIR/<name>_screens.c and DIR/<name>_screens.h (<name>: app.name,\n"
         "                        else the description's file name without extension)\n"
         "  --depfile FILE        also write a make rule: the outputs (or the binary form) depend on\n"
         "                        every file the description reads\n"
         "  --binary FILE         write the binary form the simulation's live preview loads\n"
         "  --check APP.toml      check the description (and make its resources), write nothing\n"
         "  --dump APP.toml       print the records in words\n"
         "  --depends APP.toml    print every file the description reads, one a line\n"
         "  test APP.toml --sim PROGRAM   run the description's UI tests ([[tests]]) headless in the\n"
         "                        simulation program (e.g. nuvel_sample_sim), on its virtual clock;\n"
         "                        one line per test, exit code 1 when one failed\n"
         "  --help, --version\n";
}

const CLI_PROGRAM kProgram = {
    "scenor", "Nuvel Scenor", "scenor APP.toml [-o DIR] [--binary FILE] [--depfile FILE] | --check|--dump|--depends APP.toml | test APP.toml --sim PROGRAM",
    "Compiles a screen description (TOML) into the C records of the screen runtime: screens,\n"
    "objects with their layout rules, setup commands, actions, variables, and the images, fonts\n"
    "and texts they use, made in the same run. Errors name file, line and column.",
    Options};

// Returns the exit code for a wrong command line, so that main can write "return Usage(...)".
int Usage(const char* s) {
  std::fprintf(stderr, "scenor: %s (see scenor --help)\n", s);
  return 2;
}

// The functions the compiler calls to make images and fonts. Compile passes null instead when the
// resources are not wanted.
const SCN_RESOURCES kRes = {SCN_MakeImage, SCN_MakeFont};

// An empty file is read successfully as an empty text; it is then up to the compiler to report
// what is missing.
bool Read(const std::string& File, std::string* pText) {
  std::ifstream f(File, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  *pText = ss.str();
  // Reaching the end of the file is no error; the bad bit stands for a real read failure.
  return !f.bad();
}

// Prints the errors itself, one a line, so a caller just has to stop on false. Use *pApp only
// after true.
bool Compile(const std::string& File, bool Resources, SCN_APP* pApp) {
  std::string Text;
  if (!Read(File, &Text)) {
    std::fprintf(stderr, "%s: error: the description cannot be read: %s\n", File.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<SCN_ERROR> aError;
  if (SCN_Compile(File, Text, Resources ? &kRes : nullptr, pApp, &aError)) return true;
  for (auto& e : aError) std::fprintf(stderr, "%s\n", SCN_FormatError(e).c_str());
  return false;
}

/* A path for a make rule: spaces and '$' escaped. */
std::string MakePath(const std::string& s) {
  std::string r;
  for (char ch : s) {
    if (ch == ' ' || ch == '#') r += '\\';
    if (ch == '$') r += '$';
    r += ch;
  }
  return r;
}

// Returns 0 or 1 and has already printed the reason on 1, so main passes the failure on as its
// exit code.
int Write(const std::string& Name, const std::string& Data) {
  std::string Error;
  // The callback reports a short fwrite as 1, which makes SAFEFILE_WriteWith fail instead of
  // accepting a truncated file.
  if (SAFEFILE_WriteWith(Name.c_str(), [&](FILE* f) { return std::fwrite(Data.data(), 1, Data.size(), f) == Data.size() ? 0 : 1; },
                         &Error, SAFEFILE_MAKE_FOLDERS)) {
    std::fprintf(stderr, "scenor: error: %s\n", Error.empty() ? ("Could not write \"" + Name + "\"").c_str() : Error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A result of 0 or more is the exit code of an option that was handled completely; a negative
  // one means that main goes on.
  int rc = CLI_HandleStandardOptions(argc, argv, &kProgram);
  if (rc >= 0) return rc;
  std::string Mode, File, OutDir, DepFile, Binary, Sim;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // "test" is a command only as the first argument; later on the same word is taken as the name
    // of a description.
    if (i == 1 && a == "test") {
      Mode = a;
    } else if (a == "--sim") {
      if (i + 1 >= argc) return Usage("--sim needs the simulation program");
      Sim = argv[++i];
    } else if (a == "--check" || a == "--dump" || a == "--depends") {
      // Mode is also set by the test command, so "test" together with --check ends here too.
      if (!Mode.empty()) return Usage("only one of --check, --dump and --depends");
      Mode = a;
    } else if (a == "-o" || a == "--depfile" || a == "--binary") {
      if (i + 1 >= argc) return Usage((a + " needs a name").c_str());
      (a == "-o" ? OutDir : a == "--depfile" ? DepFile : Binary) = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (File.empty()) {
      // A lone "-" also arrives here, because the option branch needs at least two characters.
      File = a;
    } else {
      return Usage("one description at a time");
    }
  }
  if (File.empty()) return Usage("no description given");
  // The combinations are checked before anything is compiled, so a wrong command line costs no
  // work and leaves no output.
  if (Mode.empty() && OutDir.empty() && Binary.empty()) return Usage("no output given: -o DIR or --binary FILE");
  if (!DepFile.empty() && OutDir.empty() && Binary.empty()) return Usage("--depfile goes with -o DIR or --binary FILE");
  if (!Mode.empty() && (!OutDir.empty() || !Binary.empty())) return Usage(("-o, --depfile and --binary do not go with " + Mode).c_str());
  SCN_APP App;
  if (!Sim.empty() && Mode != "test") return Usage("--sim goes with scenor test");
  // --depends compiles without resources: the list of inputs is wanted, not the converted images
  // and fonts. --check does make them, so their errors show as well.
  if (!Compile(File, Mode != "--depends", &App)) return 1;
  if (Mode == "test") {
    // The environment variable is a fallback; --sim on the command line wins.
    if (Sim.empty() && std::getenv("SCENOR_SIM")) Sim = std::getenv("SCENOR_SIM");
    if (Sim.empty()) return Usage("scenor test needs the simulation program that has the description's kinds: --sim PROGRAM (or $SCENOR_SIM)");
    return SCN_RunTests(App, Sim, stdout);
  }
  if (Mode == "--check") return 0;
  if (Mode == "--dump") {
    std::fputs(SCN_Dump(App).c_str(), stdout);
    return 0;
  }
  if (Mode == "--depends") {
    for (auto& s : App.aInput) std::printf("%s\n", s.c_str());
    return 0;
  }
  // --binary and -o may be given together; the binary form is written first and a failure there
  // stops the run.
  if (!Binary.empty()) {
    const std::vector<uint8_t> b = SCN_EmitBinary(App);
    if (Write(Binary, std::string(b.begin(), b.end()))) return 1;
  }
  // With an empty OutDir these names are built but not used: both uses below depend on OutDir.
  const std::string Source = OutDir + "/" + SCN_SourceName(App), Header = OutDir + "/" + SCN_HeaderName(App);
  // The source is not written when the header failed, because || stops at the first non-zero
  // result.
  if (!OutDir.empty() && (Write(Header, SCN_EmitH(App)) || Write(Source, SCN_EmitC(App)))) return 1;
  if (!DepFile.empty()) {
    // With -o the rule names the C files as targets, also when --binary was given; the binary form
    // is the target only without -o.
    std::string d = OutDir.empty() ? MakePath(Binary) + ":" : MakePath(Source) + " " + MakePath(Header) + ":";
    // Each input goes on its own continued line, as in "x.c x.h: \", then "  app.toml \", then "
    // logo.bmp".
    for (auto& s : App.aInput) d += " \\\n  " + MakePath(s);
    d += "\n";
    // Written after the outputs, so a failed run does not leave a new rule for files that were not
    // made.
    if (Write(DepFile, d)) return 1;
  }
  return 0;
}

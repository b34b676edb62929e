/*
 * REG: registry keys over QSettings INI files. Values are stored as typed text so the
 * registry's types survive the INI format: "dword:<hex>", "sz:<text>", "hex:<bytes>".
 */
#include "REG.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

struct REG_KEY {
  std::unique_ptr<QSettings> store;
  QString group;
  std::string file;
};

static QString KeyName(REG_KEY* key, const char* name) {
  QString n = QString::fromUtf8(name);
  n.replace('/', '_').replace('\\', '_');
  return key->group.isEmpty() ? n : key->group + "/" + n;
}

/* A write past the file-size limit fails (EFBIG) instead of killing the program. */
static void IgnoreFileSizeSignal() {
  struct sigaction old;
  if (sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
    signal(SIGXFSZ, SIG_IGN);
  }
}

/* The first failed write of the settings is reported on stderr, once per run; nothing else
   changes (values read before stay, the program goes on). */
static void ReportWriteFailure(const std::string& file) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  // QSettings only says that the write failed: find the system's reason with a probe.
  std::string folder = file.substr(0, file.find_last_of('/') + 1);
  std::string probe = folder + ".reg-probe-XXXXXX";
  int err = 0;
  errno = 0;
  int fd = mkstemp(probe.data());
  if (fd < 0) {
    err = errno;
  } else {
    char block[4096] = {};
    for (size_t done = 0; done < sizeof block && !err;) {
      ssize_t n = write(fd, block + done, sizeof block - done);
      if (n <= 0) err = n < 0 ? errno : ENOSPC;
      else done += size_t(n);
    }
    if (!err && fsync(fd) != 0) err = errno;
    close(fd);
    unlink(probe.c_str());
    if (!err) {
      fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0 && errno != ENOENT) err = errno;
      if (fd >= 0) close(fd);
    }
  }
  std::fprintf(stderr, "Could not save the settings in \"%s\": %s\n", file.c_str(),
               err ? std::strerror(err) : "the file could not be written");
}

/* $XDG_CONFIG_HOME as the XDG base directory rules read it: only an absolute path counts. */
static std::string ConfigHome() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  if (x && x[0] == '/') return x;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.config";
}

const char* REG_Folder(void) {
  static std::string folder;
  folder = ConfigHome() + "/nuvel";
  return folder.c_str();
}

/* A file name component from a key component: no folder separators, not "." or "..". */
static QString FileComponent(QString s) {
  s.replace('/', '_');
  if (s == "." || s == "..") s = "_" + s;
  return s;
}

/* The settings of an earlier version lay in a folder per maker: taken over once. */
static void TakeOverOldFile(const QString& file, const QString& maker, const QString& program) {
  if (QFile::exists(file)) return;
  QString old = QString::fromStdString(ConfigHome()) + "/" + FileComponent(maker) + "/" + FileComponent(program) + ".ini";
  if (!QFile::exists(old)) return;
  QDir().mkpath(QString::fromStdString(REG_Folder()));
  QFile::copy(old, file);  // on failure the program starts from its defaults, as before
}

REG_KEY* REG_CreateKey(const char* path) {
  if (!path) return nullptr;
  QStringList parts = QString::fromUtf8(path).split('\\', Qt::SkipEmptyParts);
  if (parts.size() < 3 || parts[0].compare("Software", Qt::CaseInsensitive) != 0) return nullptr;
  auto key = new REG_KEY;
  QString file = QString::fromStdString(REG_Folder()) + "/" + FileComponent(parts[2]) + ".ini";
  TakeOverOldFile(file, parts[1], parts[2]);
  key->store = std::make_unique<QSettings>(file, QSettings::IniFormat);
  key->group = parts.mid(3).join('/');
  key->file = key->store->fileName().toStdString();
  struct stat st;
  if (stat(key->file.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || access(key->file.c_str(), R_OK) != 0)) {
    delete key;  // a settings file that cannot be read
    return nullptr;
  }
  // RegCreateKey makes the key exist: a marker puts the file and group there. A key that
  // exists already is only read, so settings that cannot be written are still read.
  if (!key->store->contains(KeyName(key, ".key"))) {
    IgnoreFileSizeSignal();
    key->store->setValue(KeyName(key, ".key"), QString("sz:"));
    key->store->sync();
    if (key->store->status() != QSettings::NoError) ReportWriteFailure(key->file);
  }
  return key;
}

void REG_CloseKey(REG_KEY* key) {
  if (!key) return;
  key->store->sync();
  delete key;
}

static bool Store(REG_KEY* key, const char* name, const QString& text) {
  if (!key || !name) return false;
  IgnoreFileSizeSignal();
  key->store->setValue(KeyName(key, name), text);
  key->store->sync();
  if (key->store->status() == QSettings::NoError) return true;
  ReportWriteFailure(key->file);
  return false;
}

static bool Load(REG_KEY* key, const char* name, const char* prefix, QString* out) {
  if (!key || !name) return false;
  QVariant v = key->store->value(KeyName(key, name));
  if (!v.isValid()) return false;
  QString s = v.toString();
  if (!s.startsWith(QLatin1String(prefix))) return false;
  *out = s.mid(int(std::strlen(prefix)));
  return true;
}

bool REG_QueryDword(REG_KEY* key, const char* name, uint32_t* value) {
  QString s;
  if (!Load(key, name, "dword:", &s)) return false;
  bool ok = false;
  uint v = s.toUInt(&ok, 16);
  if (!ok) return false;
  *value = v;
  return true;
}

bool REG_SetDword(REG_KEY* key, const char* name, uint32_t value) {
  return Store(key, name, QString("dword:%1").arg(value, 8, 16, QChar('0')));
}

bool REG_QueryString(REG_KEY* key, const char* name, char* buf, size_t size) {
  QString s;
  if (!buf || size == 0 || !Load(key, name, "sz:", &s)) return false;
  QByteArray b = QByteArray::fromPercentEncoding(s.toLatin1());
  if (size_t(b.size()) + 1 > size) return false;
  std::memcpy(buf, b.constData(), size_t(b.size()));
  buf[b.size()] = 0;
  return true;
}

bool REG_SetString(REG_KEY* key, const char* name, const char* data, size_t size) {
  if (!data) return false;
  size_t n = strnlen(data, size);
  QByteArray b(data, qsizetype(n));
  return Store(key, name, "sz:" + QString::fromLatin1(b.toPercentEncoding()));
}

bool REG_QueryBinary(REG_KEY* key, const char* name, void* buf, size_t size, size_t* len) {
  QString s;
  if (!Load(key, name, "hex:", &s)) return false;
  QByteArray b = QByteArray::fromHex(s.toLatin1());
  if (size_t(b.size()) > size) return false;
  if (b.size()) std::memcpy(buf, b.constData(), size_t(b.size()));
  if (len) *len = size_t(b.size());
  return true;
}

bool REG_SetBinary(REG_KEY* key, const char* name, const void* data, size_t len) {
  QByteArray b(static_cast<const char*>(data), qsizetype(len));
  return Store(key, name, "hex:" + QString::fromLatin1(b.toHex()));
}

bool REG_DeleteValue(REG_KEY* key, const char* name) {
  if (!key || !name) return false;
  QString k = KeyName(key, name);
  if (!key->store->contains(k)) return false;
  key->store->remove(k);
  key->store->sync();
  return key->store->status() == QSettings::NoError;
}

const char* REG_FileOf(REG_KEY* key) { return key ? key->file.c_str() : ""; }

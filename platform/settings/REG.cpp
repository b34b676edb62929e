/*
 * REG: registry keys over QSettings INI files. Values are stored as typed text so the
 * registry's types survive the INI format: "dword:<hex>", "sz:<text>", "hex:<bytes>".
 */
#include "REG.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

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

REG_KEY* REG_CreateKey(const char* path) {
  if (!path) return nullptr;
  QStringList parts = QString::fromUtf8(path).split('\\', Qt::SkipEmptyParts);
  if (parts.size() < 3 || parts[0].compare("Software", Qt::CaseInsensitive) != 0) return nullptr;
  auto key = new REG_KEY;
  key->store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, parts[1], parts[2]);
  key->group = parts.mid(3).join('/');
  key->file = key->store->fileName().toStdString();
  // RegCreateKey makes the key exist: write a marker so the file and group are there.
  key->store->setValue(KeyName(key, ".key"), QString("sz:"));
  key->store->sync();
  if (key->store->status() != QSettings::NoError) {
    delete key;
    return nullptr;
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
  key->store->setValue(KeyName(key, name), text);
  key->store->sync();
  return key->store->status() == QSettings::NoError;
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

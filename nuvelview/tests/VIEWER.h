// Shared helpers of the viewer tests: the stand-in simulation as a child process, an
// independent decoder of the sections (written from the byte layout, reading the shared memory
// itself), reference pictures and the composite model.
#ifndef VIEWER_TEST_H
#define VIEWER_TEST_H

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vt {

inline QApplication* App() {
  static QApplication* app = [] {
    static char cfg[] = "/tmp/nuvelview_cfg_XXXXXX";
    if (!mkdtemp(cfg)) std::abort();  // never fall back to the user's own settings
    setenv("XDG_CONFIG_HOME", cfg, 1);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(cfg, ec);
    });
    static int argc = 1;
    static char name[] = "nuvelview_test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

// A name prefix of its own for every test, so parallel runs never meet.
inline void FreshPrefix() {
  static int n = 0;
  std::string p = "vt" + std::to_string(getpid()) + "_" + std::to_string(n++) + "_";
  setenv("NUVEL_SIM_PREFIX", p.c_str(), 1);
}

inline bool Pump(const std::function<bool()>& done, int ms = 8000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

inline void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

class Sim {
 public:
  explicit Sim(const QStringList& args) {
    p_.setProgram(NUVEL_BIN_DIR "/nuvelsim");
    p_.setArguments(args);
    p_.setProcessChannelMode(QProcess::SeparateChannels);
    p_.start();
    QElapsedTimer t;
    t.start();
    while (!out_.contains("ready") && t.elapsed() < 5000 && p_.state() != QProcess::NotRunning) {
      p_.waitForReadyRead(100);
      out_ += p_.readAllStandardOutput();
    }
    ready_ = out_.contains("ready");
  }
  ~Sim() { Stop(); }
  bool Ready() const { return ready_; }
  void Stop() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.terminate();
    p_.waitForFinished(5000);
    out_ += p_.readAllStandardOutput();
  }
  QByteArray Output() {
    out_ += p_.readAllStandardOutput();
    return out_;
  }

 private:
  QProcess p_;
  QByteArray out_;
  bool ready_ = false;
};

// Reads a section straight from the shared memory object.
class Mapped {
 public:
  explicit Mapped(int layer) {
    std::string name = "/" + std::string(getenv("NUVEL_SIM_PREFIX")) + "NuvelLCDMap";
    if (layer > 0) name += char(0x30 + layer);
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) return;
    struct stat st;
    fstat(fd, &st);
    len_ = size_t(st.st_size);
    void* v = mmap(nullptr, len_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (v != MAP_FAILED) v_ = static_cast<uint8_t*>(v);
  }
  ~Mapped() {
    if (v_) munmap(v_, len_);
  }
  Mapped(const Mapped&) = delete;
  bool Ok() const { return v_ != nullptr; }
  void Set(size_t off, int32_t x) { std::memcpy(v_ + off, &x, 4); }
  int32_t F(size_t off) const {
    int32_t x;
    std::memcpy(&x, v_ + off, 4);
    return x;
  }
  int W() const { return F(32); }
  int H() const { return F(36); }
  int VW() const { return F(40); }
  int VH() const { return F(44); }
  int Bpp() const { return F(52); }
  size_t Stride() const { return Bpp() <= 8 ? (size_t(VW()) + 3) / 4 * 4 : 4 * size_t(VW()); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < VW() && y < VH(); }
  uint8_t Index(int x, int y) const { return v_[4096 + size_t(y) * Stride() + size_t(x)]; }
  uint32_t Raw32(int x, int y) const {
    uint32_t p;
    std::memcpy(&p, v_ + 4096 + size_t(y) * Stride() + 4 * size_t(x), 4);
    return p;
  }
  // Palette entry as 0xRRGGBB.
  uint32_t Pal(int i) const {
    const uint8_t* e = v_ + 296 + 4 * i;
    return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  // The colour of a virtual pixel as 0xRRGGBB, and the raw B,G,R,A value.
  uint32_t Rgb(int x, int y) const { return Bpp() <= 8 ? Pal(Index(x, y)) : (Raw32(x, y) & 0xFFFFFF); }

 private:
  uint8_t* v_ = nullptr;
  size_t len_ = 0;
};

// What a layer window must show: client (px, py) at zoom z is area pixel (px / z, py / z)
// of the visible rectangle at (OrgX, OrgY) or the virtual area; grid lines at multiples of z
// inside the zoomed area; black elsewhere.
// sx, sy: the scroll position in layer pixels.
inline QImage RefLayer(const Mapped& m, bool virt, int z, bool grid, uint32_t gridRgb, int W, int H, int sx = 0,
                       int sy = 0) {
  QImage img(W, H, QImage::Format_RGB32);
  int ax = virt ? 0 : m.F(92), ay = virt ? 0 : m.F(96);
  int aw = virt ? m.VW() : m.W(), ah = virt ? m.VH() : m.H();
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px) {
      uint32_t c = 0;
      int x = sx + px / z, y = sy + py / z;
      if (grid && ((aw - sx) * z <= px || (ah - sy) * z <= py)) x = aw;  // beyond the zoomed picture
      if (x < aw && y < ah) {
        if (grid && ((px % z == 0 && px > 0) || (py % z == 0 && py > 0)))
          c = gridRgb;
        else if (m.Inside(ax + x, ay + y))
          c = m.Rgb(ax + x, ay + y);
      }
      img.setPixel(px, py, 0xFF000000u | c);
    }
  return img;
}

// The composite model: colour (0xRRGGBB) of (x, y) from layer L down.
inline uint32_t RefComposite(const std::vector<const Mapped*>& ls, int alphaMode, int x, int y, int L) {
  uint32_t bkRef = uint32_t(ls[0]->F(116));  // red low
  uint32_t bk = (bkRef & 255) << 16 | (bkRef & 0xFF00) | (bkRef >> 16 & 255);
  if (L < 0) return bk;
  const Mapped& m = *ls[size_t(L)];
  if (!m.F(112) || x < m.F(104) || y < m.F(108) || x >= m.F(104) + m.W() || y >= m.F(108) + m.H())
    return RefComposite(ls, alphaMode, x, y, L - 1);
  int vx = m.F(92) + x - m.F(104), vy = m.F(96) + y - m.F(108);
  if (!m.Inside(vx, vy)) return RefComposite(ls, alphaMode, x, y, L - 1);
  uint32_t w = m.Rgb(vx, vy);
  auto inRange = [&](uint32_t c) {
    uint32_t lo = uint32_t(m.F(124)), hi = uint32_t(m.F(128));  // byte 0 blue
    uint32_t bgr[3] = {c & 255, c >> 8 & 255, c >> 16 & 255};
    for (int k = 0; k < 3; ++k)
      if (bgr[k] < (lo >> (8 * k) & 255) || bgr[k] > (hi >> (8 * k) & 255)) return false;
    return true;
  };
  int trans = m.F(132);
  bool t = (trans == 1 && inRange(w)) || (trans == 2 && m.Bpp() <= 8 && m.Index(vx, vy) == 0 && L > 0);
  if (t) return RefComposite(ls, alphaMode, x, y, L - 1);
  int d = m.Bpp() == 32 ? int(m.Raw32(vx, vy) >> 24) : alphaMode == 0 ? m.F(100) : 255;
  if (alphaMode) d = 255 - d;
  uint32_t b = RefComposite(ls, alphaMode, x, y, L - 1);
  uint32_t out = 0;
  for (int s = 0; s <= 16; s += 8) out |= (((w >> s & 255) * uint32_t(256 - d) + (b >> s & 255) * uint32_t(d)) >> 8) << s;
  return out;
}

inline QImage RefCompositePicture(const std::vector<const Mapped*>& ls, int alphaMode, int W, int H) {
  uint32_t cs = uint32_t(ls[0]->F(120));
  int cw = int(cs & 0xFFFF), ch = int(cs >> 16);
  QImage img(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      img.setPixel(x, y, 0xFF000000u | (x < cw && y < ch ? RefComposite(ls, alphaMode, x, y, int(ls.size()) - 1) : 0));
  return img;
}

// Empty when equal, else where the first difference lies.
inline std::string Diff(const QImage& got, const QImage& want) {
  if (got.size() != want.size())
    return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " vs " +
           std::to_string(want.width()) + "x" + std::to_string(want.height());
  int bad = 0;
  std::string first;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) {
        if (!bad++) {
          char b[96];
          std::snprintf(b, sizeof b, "(%d,%d) got %06X want %06X", x, y, got.pixel(x, y) & 0xFFFFFF,
                        want.pixel(x, y) & 0xFFFFFF);
          first = b;
        }
      }
  return bad ? std::to_string(bad) + " pixels differ, first " + first : "";
}

}  // namespace vt

#endif

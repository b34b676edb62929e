// The movie player on the virtual clock: AVI files made by ffmpeg (read back with ffprobe, their
// frames decoded by djpeg as the reference), GUIM files built here from the format's byte table,
// notifications, frame dropping, the application's read function and every failure path.
#include "BENCH_Alloc.h"
#include "GUI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::vector<U8> Bytes;

std::string g_Dir;

std::string Path(const std::string &Name) { return g_Dir + "/" + Name; }

Bytes ReadFile(const std::string &Path) {
  std::ifstream f(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &Path, const Bytes &Data) {
  std::ofstream f(Path, std::ios::binary);
  f.write((const char *)Data.data(), (std::streamsize)Data.size());
}

// Output of a host command (through a file: on the emulated board commands run on the host).
std::string Capture(const std::string &Cmd) {
  std::string Out = g_Dir + "/capture.txt";
  if (system((Cmd + " > " + Out).c_str()) != 0) {
    return std::string();
  }
  Bytes b = ReadFile(Out);
  return std::string(b.begin(), b.end());
}

// Movies made once per run by ffmpeg into a private folder.
class MovieFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    char Tmpl[] = "/tmp/nuvel_movie_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Tmpl));
    g_Dir = Tmpl;
    const std::string Src = "-v error -y -f lavfi -i testsrc=size=";
    const std::string Mjpeg = " -c:v mjpeg -q:v 5 -pix_fmt yuvj420p ";
    // 230 frames cross two 100-entry index windows; the audio one interleaves "01wb" chunks.
    ASSERT_EQ(0, system(("ffmpeg " + Src + "64x48:rate=25 -frames:v 230" + Mjpeg + "-an " +
                         Path("small.avi")).c_str()));
    ASSERT_EQ(0, system(("ffmpeg " + Src + "160x120:rate=25 -f lavfi -i "
                         "sine=frequency=440:sample_rate=8000 -frames:v 210" + Mjpeg +
                         "-c:a pcm_u8 -ac 1 -shortest " + Path("audio.avi")).c_str()));
    ASSERT_EQ(0, system(("ffmpeg " + Src + "64x48:rate=10 -frames:v 3 -c:v mpeg4 -an " +
                         Path("mpeg4.avi")).c_str()));
  }
  void TearDown() override { system(("rm -rf " + g_Dir).c_str()); }
};

const ::testing::Environment *const g_Env = ::testing::AddGlobalTestEnvironment(new MovieFiles);

struct PACKET {
  U32 Pos, Size;
  bool Key;
};

// ffprobe's video packets: data offset, size, key flag.
std::vector<PACKET> Packets(const std::string &File) {
  std::string Out = Capture("ffprobe -v error -select_streams v -show_packets -show_entries "
                            "packet=pos,size,flags -of csv=p=0 " + File);
  std::vector<PACKET> v;
  size_t i = 0;
  while (i < Out.size()) {
    size_t e = Out.find('\n', i);
    std::string Line = Out.substr(i, e == std::string::npos ? std::string::npos : e - i);
    unsigned Size = 0, Pos = 0;
    char Flags[8] = {0};
    if (sscanf(Line.c_str(), "%u,%u,%7s", &Size, &Pos, Flags) == 3) {
      v.push_back(PACKET{Pos, Size, Flags[0] == 'K'});
    }
    if (e == std::string::npos) {
      break;
    }
    i = e + 1;
  }
  return v;
}

struct RGB_IMAGE {
  int xSize = 0, ySize = 0;
  std::vector<U8> aRGB;
};

// djpeg's decode of one JPEG stream.
RGB_IMAGE Djpeg(const U8 *pData, size_t Size) {
  std::string File = Path("frame.jpg");
  WriteFile(File, Bytes(pData, pData + Size));
  std::string Out = Capture("djpeg -pnm " + File);
  RGB_IMAGE Img;
  int MaxVal = 0, n = 0;
  if (sscanf(Out.c_str(), "P6 %d %d %d%n", &Img.xSize, &Img.ySize, &MaxVal, &n) != 3) {
    return RGB_IMAGE();
  }
  size_t Need = (size_t)Img.xSize * Img.ySize * 3;
  if (Out.size() < n + 1 + Need) {
    return RGB_IMAGE();
  }
  Img.aRGB.assign(Out.begin() + n + 1, Out.begin() + n + 1 + Need);
  return Img;
}

// The display: a 32-bit memory device (index 0xRRGGBB) as layer 0, cleared to Fill.
class Display {
 public:
  Display(int xSize, int ySize, U32 Fill = 0x123456) {
    m_p = GUI_MEMDEV_CreateDevice(xSize, ySize, 32, &LCD_API_ColorConv_M888);
    if (m_p && GUI_DEVICE_Link(m_p) == 0) {
      GUI_SelectLayer(0);
      for (int y = 0; y < ySize; y++) {
        for (int x = 0; x < xSize; x++) {
          m_p->pDeviceApi->pfSetPixelIndex(m_p, x, y, Fill);
        }
      }
    }
  }
  ~Display() { GUI_MEMDEV_DeleteDevice(m_p); }
  U32 At(int x, int y) const { return m_p->pDeviceApi->pfGetPixelIndex(m_p, x, y); }
  // Largest and mean channel difference of the area at (x0, y0) against a decode.
  void Compare(const RGB_IMAGE &Want, int x0, int y0, int *pMax, double *pMean) const {
    long Sum = 0;
    *pMax = 0;
    for (int y = 0; y < Want.ySize; y++) {
      for (int x = 0; x < Want.xSize; x++) {
        U32 Got = At(x0 + x, y0 + y);
        const U8 *w = &Want.aRGB[((size_t)y * Want.xSize + x) * 3];
        int d[3] = {abs((int)((Got >> 16) & 0xFF) - w[0]), abs((int)((Got >> 8) & 0xFF) - w[1]),
                    abs((int)(Got & 0xFF) - w[2])};
        for (int c = 0; c < 3; c++) {
          Sum += d[c];
          *pMax = d[c] > *pMax ? d[c] : *pMax;
        }
      }
    }
    *pMean = Want.xSize ? (double)Sum / ((double)Want.xSize * Want.ySize * 3) : 0;
  }
  DEVICE *m_p;
};

// ---- Notifications and reads, recorded ----------------------------------------------------

struct NOTE {
  int Code;
  U32 Value;
  GUI_TIMER_TIME Time;
};

std::vector<NOTE> g_Notes;
std::vector<NOTE> g_GlobalNotes;
std::function<void(int Code, U32 Value)> g_OnNotify;

void OnNotify(GUI_MOVIE_HANDLE, int Code, U32 Value) {
  g_Notes.push_back(NOTE{Code, Value, GUI_GetTime()});
  if (g_OnNotify) {
    g_OnNotify(Code, Value);
  }
}

void OnGlobalNotify(GUI_MOVIE_HANDLE, int Code, U32 Value) {
  g_GlobalNotes.push_back(NOTE{Code, Value, GUI_GetTime()});
}

// The application's read function over a file in memory; logs every request.
struct SOURCE {
  Bytes Data;
  std::vector<std::pair<U32, U32>> aRead;  // offset, bytes requested
  size_t NumBytesDelivered = 0;
};

int GetData(void *p, const U8 **ppData, unsigned NumBytes, U32 Off) {
  SOURCE *s = (SOURCE *)p;
  s->aRead.push_back(std::make_pair(Off, (U32)NumBytes));
  if (Off >= s->Data.size()) {
    return 0;
  }
  size_t n = s->Data.size() - Off < NumBytes ? s->Data.size() - Off : NumBytes;
  memcpy((void *)*ppData, s->Data.data() + Off, n);
  s->NumBytesDelivered += n;
  return (int)n;
}

// Frame indices of the post-draw notifications so far.
std::vector<U32> Drawn() {
  std::vector<U32> v;
  for (const NOTE &n : g_Notes) {
    if (n.Code == GUI_MOVIE_NOTIFICATION_POSTDRAW) {
      v.push_back(n.Value);
    }
  }
  return v;
}

std::vector<int> Codes() {
  std::vector<int> v;
  for (const NOTE &n : g_Notes) {
    v.push_back(n.Code);
  }
  return v;
}

class Movie : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Notes.clear();
    g_GlobalNotes.clear();
    g_OnNotify = nullptr;
    GUI_X_SetTime(0);
    GUI_X_SetFrameCost(0);
    GUI_MOVIE_SetpfNotify(OnGlobalNotify);
    m_Live = GUI_ALLOC_GetNumLiveBlocks();
  }
  void TearDown() override {
    GUI_MOVIE_SetpfNotify(nullptr);
    GUI_X_SetFrameCost(0);
    EXPECT_EQ(0, GUI_TIMER_GetNumTimers());
    EXPECT_EQ(m_Live, GUI_ALLOC_GetNumLiveBlocks());
  }
  int m_Live = 0;
};

// ---- GUIM files, built from the byte table ---------------------------------------------------

struct GUIM_FRAME {
  Bytes Jpeg;
  U32 Type = 0xFF010000;
  long SizeField = -1;  // -1: the JPEG's size
};

void Put16(Bytes &b, size_t At, U32 v) {
  b[At] = (U8)v;
  b[At + 1] = (U8)(v >> 8);
}
void Put32(Bytes &b, size_t At, U32 v) {
  for (int i = 0; i < 4; i++) {
    b[At + i] = (U8)(v >> (8 * i));
  }
}
U32 Get32(const Bytes &b, size_t At) {
  return b[At] | (b[At + 1] << 8) | (b[At + 2] << 16) | ((U32)b[At + 3] << 24);
}

// Header, frames (16-byte image header + JPEG data), then the index; aOffset lists the frame
// offsets the file ends up with.
Bytes MakeGuim(int xSize, int ySize, int Period, const std::vector<GUIM_FRAME> &aFrame,
               std::vector<U32> *paOffset = nullptr) {
  Bytes b(24, 0);
  memcpy(b.data(), "GUIM", 4);
  Put16(b, 10, (U32)xSize);
  Put16(b, 12, (U32)ySize);
  Put16(b, 14, (U32)Period);
  Put32(b, 16, (U32)aFrame.size());
  std::vector<U32> aOff;
  for (const GUIM_FRAME &f : aFrame) {
    aOff.push_back((U32)b.size());
    Bytes h(16, 0);
    Put32(h, 4, f.Type);
    Put32(h, 8, f.SizeField < 0 ? (U32)f.Jpeg.size() : (U32)f.SizeField);
    b.insert(b.end(), h.begin(), h.end());
    b.insert(b.end(), f.Jpeg.begin(), f.Jpeg.end());
  }
  Put32(b, 20, (U32)b.size());
  for (U32 o : aOff) {
    Bytes w(4, 0);
    Put32(w, 0, o);
    b.insert(b.end(), w.begin(), w.end());
  }
  if (paOffset) {
    *paOffset = aOff;
  }
  return b;
}

// JPEG frames of the small AVI (as ffprobe finds them).
std::vector<Bytes> SmallFrames(size_t n) {
  Bytes File = ReadFile(Path("small.avi"));
  std::vector<PACKET> v = Packets(Path("small.avi"));
  std::vector<Bytes> a;
  for (size_t i = 0; i < n && i < v.size(); i++) {
    a.push_back(Bytes(File.begin() + v[i].Pos, File.begin() + v[i].Pos + v[i].Size));
  }
  return a;
}

// ---- AVI: frame table, pictures, index windows ----------------------------------------------

// Plays a whole AVI through the read function and checks, against ffprobe and djpeg, that the
// frames read are the file's video packets in order and each drawn frame is djpeg's picture.
void PlayAndCompare(const std::string &Name, int x0, int y0) {
  SOURCE Src;
  Src.Data = ReadFile(Path(Name));
  std::vector<PACKET> aPacket = Packets(Path(Name));
  ASSERT_GT(aPacket.size(), 200u);
  GUI_MOVIE_INFO Info;
  ASSERT_EQ(0, GUI_MOVIE_GetInfoEx(GetData, &Src, &Info));
  Src.aRead.clear();
  Display Lcd(Info.xSize + x0 + 2, Info.ySize + y0 + 2);
  int Worst = 0;
  double WorstMean = 0;
  g_OnNotify = [&](int Code, U32 Index) {
    if (Code != GUI_MOVIE_NOTIFICATION_POSTDRAW) {
      return;
    }
    ASSERT_LT(Index, aPacket.size());
    RGB_IMAGE Want = Djpeg(Src.Data.data() + aPacket[Index].Pos, aPacket[Index].Size);
    ASSERT_EQ(Info.xSize, Want.xSize);
    int Max;
    double Mean;
    Lcd.Compare(Want, x0, y0, &Max, &Mean);
    Worst = Max > Worst ? Max : Worst;
    WorstMean = Mean > WorstMean ? Mean : WorstMean;
  };
  GUI_MOVIE_HANDLE h = GUI_MOVIE_CreateEx(GetData, &Src, OnNotify);
  ASSERT_NE(0, h);
  EXPECT_EQ(aPacket.size(), GUI_MOVIE_GetNumFrames(h));
  ASSERT_EQ(0, GUI_MOVIE_Show(h, x0, y0, 0));
  GUI_Delay(Info.msPerFrame * (int)aPacket.size() + 1000);
  EXPECT_LE(Worst, 4) << Name;
  EXPECT_LT(WorstMean, 0.5) << Name;
  // Every frame drawn once, in order, none dropped at zero cost.
  std::vector<U32> Want;
  for (U32 i = 0; i < aPacket.size(); i++) {
    Want.push_back(i);
  }
  EXPECT_EQ(Want, Drawn());
  // The reads of frame data are exactly ffprobe's packets; no byte range is read twice.
  std::vector<std::pair<U32, U32>> aFrameRead;
  std::map<U32, U32> Ranges;
  for (auto &r : Src.aRead) {
    auto it = Ranges.upper_bound(r.first);
    if (it != Ranges.begin()) {
      --it;
      EXPECT_LE(it->first + it->second, r.first) << "read twice at " << r.first;
      ++it;
    }
    if (it != Ranges.end()) {
      EXPECT_LE(r.first + r.second, it->first) << "read twice at " << r.first;
    }
    Ranges[r.first] = r.second;
  }
  size_t k = 0;
  for (auto &r : Src.aRead) {
    if (k < aPacket.size() && r.first == aPacket[k].Pos) {
      EXPECT_EQ(aPacket[k].Size, r.second) << "frame " << k;
      k++;
    }
  }
  EXPECT_EQ(aPacket.size(), k);
  GUI_MOVIE_Delete(h);
}

}  // namespace

TEST_F(Movie, AviFramesAreFfprobesPacketsAndDjpegsPictures) {
  PlayAndCompare("small.avi", 3, 2);
  g_Notes.clear();
  PlayAndCompare("audio.avi", 0, 0);  // "01wb" entries between the frames are skipped
}

TEST_F(Movie, InfoOfTheContainers) {
  struct {
    const char *pName;
    int xSize, ySize, ms;
    U32 NumFrames;
  } const aCase[] = {{"small.avi", 64, 48, 40, 230}, {"audio.avi", 160, 120, 40, 210}};
  for (const auto &c : aCase) {
    Bytes File = ReadFile(Path(c.pName));
    GUI_MOVIE_INFO Info;
    ASSERT_EQ(0, GUI_MOVIE_GetInfo(File.data(), (U32)File.size(), &Info)) << c.pName;
    EXPECT_EQ(c.xSize, Info.xSize);
    EXPECT_EQ(c.ySize, Info.ySize);
    EXPECT_EQ(c.ms, Info.msPerFrame);
    EXPECT_EQ(c.NumFrames, Info.NumFrames);
  }
  std::vector<Bytes> aJpeg = SmallFrames(1);
  std::vector<GUIM_FRAME> aFrame(1);
  aFrame[0].Jpeg = aJpeg[0];
  Bytes Guim = MakeGuim(64, 48, 33, aFrame);
  GUI_MOVIE_INFO Info;
  ASSERT_EQ(0, GUI_MOVIE_GetInfo(Guim.data(), (U32)Guim.size(), &Info));
  EXPECT_EQ(64, Info.xSize);
  EXPECT_EQ(48, Info.ySize);
  EXPECT_EQ(33, Info.msPerFrame);
  EXPECT_EQ(1u, Info.NumFrames);
}

TEST_F(Movie, RefusedFiles) {
  Bytes Small = ReadFile(Path("small.avi"));
  Bytes Mpeg4 = ReadFile(Path("mpeg4.avi"));
  Bytes NoIdx1 = Small;
  size_t Idx1 = std::string(Small.begin(), Small.end()).rfind("idx1");
  ASSERT_NE(std::string::npos, Idx1);
  memcpy(&NoIdx1[Idx1], "xdx1", 4);
  Bytes NoMovi = Small;
  size_t Movi = std::string(Small.begin(), Small.end()).find("movi");
  memcpy(&NoMovi[Movi], "mova", 4);
  Bytes NoAvih = Small;
  memcpy(&NoAvih[std::string(Small.begin(), Small.end()).find("avih")], "avix", 4);
  Bytes NotMagic = Small;
  memcpy(&NotMagic[0], "RIFX", 4);
  struct {
    const char *pWhat;
    Bytes Data;
  } const aCase[] = {
      {"MPEG-4 video", Mpeg4},
      {"no idx1 after movi", NoIdx1},
      {"no movi", NoMovi},
      {"no avih", NoAvih},
      {"unknown magic", NotMagic},
      {"cut in the header", Bytes(Small.begin(), Small.begin() + 200)},
      {"cut before idx1", Bytes(Small.begin(), Small.begin() + (long)Idx1)},
      {"empty", Bytes()},
  };
  for (const auto &c : aCase) {
    const U8 *p = c.Data.empty() ? Small.data() : c.Data.data();
    EXPECT_EQ(0, GUI_MOVIE_Create(p, (U32)c.Data.size(), OnNotify)) << c.pWhat;
    GUI_MOVIE_INFO Info;
    EXPECT_EQ(1, GUI_MOVIE_GetInfo(p, (U32)c.Data.size(), &Info)) << c.pWhat;
  }
  EXPECT_TRUE(g_Notes.empty());
}

TEST_F(Movie, GuimFramesAndTheirExtents) {
  std::vector<Bytes> aJpeg = SmallFrames(3);
  std::vector<GUIM_FRAME> aFrame(3);
  for (int i = 0; i < 3; i++) {
    aFrame[i].Jpeg = aJpeg[i];
  }
  std::vector<U32> aOff;
  Bytes Guim = MakeGuim(64, 48, 50, aFrame, &aOff);
  SOURCE Src;
  Src.Data = Guim;
  Display Lcd(64, 48);
  std::vector<int> aMax;
  g_OnNotify = [&](int Code, U32 Index) {
    if (Code == GUI_MOVIE_NOTIFICATION_POSTDRAW) {
      RGB_IMAGE Want = Djpeg(aJpeg[Index].data(), aJpeg[Index].size());
      int Max;
      double Mean;
      Lcd.Compare(Want, 0, 0, &Max, &Mean);
      aMax.push_back(Max);
    }
  };
  GUI_MOVIE_HANDLE h = GUI_MOVIE_CreateEx(GetData, &Src, OnNotify);
  ASSERT_NE(0, h);
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_Delay(1000);
  EXPECT_EQ((std::vector<U32>{0, 1, 2}), Drawn());
  EXPECT_EQ((std::vector<int>{4, 4, 4}), std::vector<int>(aMax.size(), 4)) << "frames drawn";
  for (int m : aMax) {
    EXPECT_LE(m, 4);
  }
  // The last frame is read up to the index: 16 + its JPEG size; the others likewise.
  U32 IndexOffset = Get32(Guim, 20);
  bool SawLast = false;
  for (auto &r : Src.aRead) {
    if (r.first == aOff[2]) {
      EXPECT_EQ(IndexOffset - aOff[2], r.second);
      SawLast = true;
    }
  }
  EXPECT_TRUE(SawLast);
  GUI_MOVIE_Delete(h);
}

TEST_F(Movie, GuimIndexIsReadInWindowsOfHundredEntries) {
  // 230 frames: the index is read as entries 0-99, 100-199 and 200-229, once each, although a
  // frame's size needs the next entry; every frame is read once, exactly its extent.
  std::vector<Bytes> aJpeg = SmallFrames(3);
  std::vector<GUIM_FRAME> aFrame(230);
  for (size_t i = 0; i < aFrame.size(); i++) {
    aFrame[i].Jpeg = aJpeg[i % 3];
  }
  std::vector<U32> aOff;
  SOURCE Src;
  Src.Data = MakeGuim(64, 48, 10, aFrame, &aOff);
  const U32 IndexOffset = Get32(Src.Data, 20);
  Display Lcd(64, 48);
  GUI_MOVIE_HANDLE h = GUI_MOVIE_CreateEx(GetData, &Src, OnNotify);
  ASSERT_NE(0, h);
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_Delay(10 * 240);
  EXPECT_EQ(230u, Drawn().size());
  // Magic, header, the first window; the window of frame 100 (200) before frame 99 (199),
  // whose size needs entry 100 (200).
  std::vector<std::pair<U32, U32>> Want = {{0, 4}, {4, 20}, {IndexOffset, 400}};
  for (U32 i = 0; i < 230; i++) {
    if (i + 1 == 100 || i + 1 == 200) {
      Want.push_back({IndexOffset + 4 * (i + 1), i + 1 == 200 ? 120u : 400u});
    }
    U32 End = i + 1 < 230 ? aOff[i + 1] : IndexOffset;
    Want.push_back({aOff[i], End - aOff[i]});
  }
  ASSERT_EQ(Want.size(), Src.aRead.size());
  for (size_t k = 0; k < Want.size(); k++) {
    EXPECT_EQ(Want[k], Src.aRead[k]) << "read " << k;
  }
  GUI_MOVIE_Delete(h);
}

TEST_F(Movie, GuimFaultyFramesStopOrDrawNothing) {
  std::vector<Bytes> aJpeg = SmallFrames(3);
  struct {
    const char *pWhat;
    int Frame;          // frame 1 altered
    U32 Type;
    long SizeField;
    bool SmallerNext;   // frame 2's offset set below frame 1's
    std::vector<U32> WantDrawn;
    bool WantStopEarly;
  } const aCase[] = {
      {"JPEG size beyond the frame", 1, 0xFF010000, 100000, false, {0}, true},
      {"JPEG size one past extent - 16", 1, 0xFF010000, -2, false, {0}, true},
      {"not JPEG data", 1, 0x12345678, -1, false, {0}, true},
      {"next offset smaller: size 0, nothing drawn", 1, 0xFF010000, -1, true, {0, 1, 2}, false},
  };
  for (const auto &c : aCase) {
    g_Notes.clear();
    std::vector<GUIM_FRAME> aFrame(3);
    for (int i = 0; i < 3; i++) {
      aFrame[i].Jpeg = aJpeg[i];
    }
    aFrame[c.Frame].Type = c.Type;
    aFrame[c.Frame].SizeField = c.SizeField == -2 ? (long)aJpeg[c.Frame].size() + 1 : c.SizeField;
    std::vector<U32> aOff;
    Bytes Guim = MakeGuim(64, 48, 50, aFrame, &aOff);
    if (c.SmallerNext) {
      // Index 0, 2, 1: frame 1 runs to an offset below its own (size 0); frame 2 then holds
      // the stored frames 1 and 2 and shows the first of them.
      U32 IndexOffset = Get32(Guim, 20);
      Put32(Guim, IndexOffset + 4, aOff[2]);
      Put32(Guim, IndexOffset + 8, aOff[1]);
    }
    Display Lcd(64, 48, 0xABCDEF);
    U32 Marker = 0;
    g_OnNotify = [&](int Code, U32 Index) {
      if (Index == 1 && Code == GUI_MOVIE_NOTIFICATION_PREDRAW) {
        Lcd.m_p->pDeviceApi->pfSetPixelIndex(Lcd.m_p, 10, 10, 0xABCDEF);
      } else if (Index == 1 && Code == GUI_MOVIE_NOTIFICATION_POSTDRAW) {
        Marker = Lcd.At(10, 10);
      }
    };
    GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(Guim.data(), (U32)Guim.size(), OnNotify);
    ASSERT_NE(0, h) << c.pWhat;
    ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
    GUI_Delay(1000);
    EXPECT_EQ(c.WantDrawn, Drawn()) << c.pWhat;
    ASSERT_FALSE(g_Notes.empty());
    EXPECT_EQ(GUI_MOVIE_NOTIFICATION_STOP, g_Notes.back().Code) << c.pWhat;
    if (c.WantStopEarly) {
      EXPECT_EQ(1, GUI_MOVIE_GetFrameIndex(h)) << c.pWhat;  // stopped at the faulty frame
    } else {
      EXPECT_EQ(0xABCDEFu, Marker) << "frame 1 drew something";
    }
    g_OnNotify = nullptr;
    GUI_MOVIE_Delete(h);
  }
}

// Every subsampling ffmpeg's Motion-JPEG encoder writes, at frame sizes that are and are not
// whole blocks, drawn by the player against djpeg's decode of the same packet.
TEST_F(Movie, EverySubsamplingIsDjpegsPicture) {
  struct {
    const char *pPixFmt;
    int xSize, ySize;
  } const aCase[] = {
      {"yuvj422p", 96, 64}, {"yuvj422p", 33, 17}, {"yuvj420p", 96, 64},
      {"yuvj420p", 33, 17}, {"yuvj444p", 96, 64}, {"yuvj444p", 33, 17},
  };
  for (const auto &c : aCase) {
    const std::string Name = std::string(c.pPixFmt) + "_" + std::to_string(c.xSize) + ".avi";
    ASSERT_EQ(0, system(("ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(c.xSize) +
                         "x" + std::to_string(c.ySize) + ":rate=25 -frames:v 4 -c:v mjpeg -q:v 3 " +
                         "-pix_fmt " + c.pPixFmt + " -an " + Path(Name)).c_str()));
    Bytes File = ReadFile(Path(Name));
    std::vector<PACKET> aPacket = Packets(Path(Name));
    ASSERT_EQ(4u, aPacket.size()) << Name;
    GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(File.data(), (U32)File.size(), nullptr);
    ASSERT_NE(0, h) << Name;
    Display Lcd(c.xSize + 4, c.ySize + 3);
    for (U32 i = 0; i < aPacket.size(); i++) {
      RGB_IMAGE Want = Djpeg(File.data() + aPacket[i].Pos, aPacket[i].Size);
      ASSERT_EQ(c.xSize, Want.xSize);
      ASSERT_EQ(0, GUI_MOVIE_DrawFrame(h, (int)i, 3, 1));
      int Max;
      double Mean;
      Lcd.Compare(Want, 3, 1, &Max, &Mean);
      EXPECT_LE(Max, 4) << Name << " frame " << i;
      EXPECT_EQ(0x123456u, Lcd.At(c.xSize + 3, c.ySize + 1)) << "drawn past the right edge";
    }
    GUI_MOVIE_Delete(h);
  }
}

// A frame whose JPEG data is corrupt stops the movie at that frame and leaves the display as
// the frame before left it: nothing of the broken picture is drawn.
TEST_F(Movie, CorruptJpegFrameStopsWithTheDisplayUntouched) {
  std::vector<Bytes> aJpeg = SmallFrames(3);
  const Bytes &J = aJpeg[1];
  size_t Sos = 0, Dht = 0;
  for (size_t i = 0; i + 1 < J.size(); i++) {
    if (J[i] == 0xFF && J[i + 1] == 0xDA) Sos = i;
    if (J[i] == 0xFF && J[i + 1] == 0xC4 && !Dht) Dht = i;
  }
  ASSERT_GT(Sos, 0u);
  ASSERT_GT(Dht, 0u);
  const size_t Scan = Sos + 2 + (J[Sos + 2] << 8 | J[Sos + 3]);
  Bytes Cut(J.begin(), J.begin() + (long)(Scan + J.size()) / 2);
  Bytes EarlyEnd = J;
  EarlyEnd[Scan + 40] = 0xFF;
  EarlyEnd[Scan + 41] = 0xD9;
  Bytes Huffman = J;
  for (int l = 1; l <= 16; l++) Huffman[Dht + 4 + l] = l >= 15 ? 255 : 0;  // 510 codes
  struct {
    const char *pWhat;
    const Bytes &Frame;
  } const aCase[] = {
      {"entropy-coded data cut", Cut},
      {"end marker inside the entropy-coded data", EarlyEnd},
      {"Huffman code counts over 256", Huffman},
  };
  for (const auto &c : aCase) {
    g_Notes.clear();
    std::vector<GUIM_FRAME> aFrame(3);
    aFrame[0].Jpeg = aJpeg[0];
    aFrame[1].Jpeg = c.Frame;
    aFrame[2].Jpeg = aJpeg[2];
    Bytes Guim = MakeGuim(64, 48, 50, aFrame);
    Display Lcd(64, 48);
    std::vector<U32> Before, After;
    auto Snapshot = [&](std::vector<U32> *p) {
      p->clear();
      for (int y = 0; y < 48; y++) {
        for (int x = 0; x < 64; x++) p->push_back(Lcd.At(x, y));
      }
    };
    g_OnNotify = [&](int Code, U32 Index) {
      if (Index == 1 && Code == GUI_MOVIE_NOTIFICATION_PREDRAW) Snapshot(&Before);
      if (Index == 1 && Code == GUI_MOVIE_NOTIFICATION_POSTDRAW) Snapshot(&After);
    };
    GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(Guim.data(), (U32)Guim.size(), OnNotify);
    ASSERT_NE(0, h) << c.pWhat;
    ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
    GUI_Delay(1000);
    ASSERT_FALSE(g_Notes.empty());
    EXPECT_EQ(GUI_MOVIE_NOTIFICATION_STOP, g_Notes.back().Code) << c.pWhat;
    EXPECT_EQ(1, GUI_MOVIE_GetFrameIndex(h)) << c.pWhat;
    ASSERT_FALSE(Before.empty()) << c.pWhat;
    EXPECT_TRUE(Before == After) << c.pWhat << ": the broken frame drew something";
    for (U32 i : Drawn()) EXPECT_LT(i, 2u) << c.pWhat;
    RGB_IMAGE Want = Djpeg(aJpeg[0].data(), aJpeg[0].size());  // frame 0 still shows
    int Max;
    double Mean;
    Lcd.Compare(Want, 0, 0, &Max, &Mean);
    EXPECT_LE(Max, 4) << c.pWhat;
    g_OnNotify = nullptr;
    GUI_MOVIE_Delete(h);
  }
}

TEST_F(Movie, NotificationsInOrderWithAndWithoutLoop) {
  std::vector<Bytes> aJpeg = SmallFrames(3);
  std::vector<GUIM_FRAME> aFrame(3);
  for (int i = 0; i < 3; i++) {
    aFrame[i].Jpeg = aJpeg[i];
  }
  Bytes Guim = MakeGuim(64, 48, 100, aFrame);
  Display Lcd(64, 48);
  GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(Guim.data(), (U32)Guim.size(), OnNotify);
  ASSERT_NE(0, h);
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  EXPECT_EQ(1, GUI_MOVIE_Play(h));  // already playing
  GUI_Delay(1000);
  const U32 User = (U32)(uintptr_t)Guim.data();
  ASSERT_EQ((std::vector<int>{2, 0, 1, 0, 1, 0, 1, 3}), Codes());
  EXPECT_EQ(User, g_Notes.front().Value);
  EXPECT_EQ(User, g_Notes.back().Value);
  EXPECT_EQ((std::vector<U32>{0, 1, 2}), Drawn());
  // Frames at 0, 100 and 200 ms; the stop follows the last frame.
  EXPECT_EQ(0, g_Notes[1].Time);
  EXPECT_EQ(100, g_Notes[3].Time);
  EXPECT_EQ(200, g_Notes[5].Time);
  // The global function hears start and stop only.
  ASSERT_EQ(2u, g_GlobalNotes.size());
  EXPECT_EQ(2, g_GlobalNotes[0].Code);
  EXPECT_EQ(3, g_GlobalNotes[1].Code);
  // With loop: frame 0 follows frame 2.
  g_Notes.clear();
  ASSERT_EQ(0, GUI_MOVIE_GotoFrame(h, 0));
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 1));
  GUI_Delay(650);
  EXPECT_EQ((std::vector<U32>{0, 1, 2, 0, 1, 2, 0}), Drawn());
  for (size_t i = 1; i < g_Notes.size(); i++) {  // every frame, the last too, stays 100 ms
    if (g_Notes[i].Code == GUI_MOVIE_NOTIFICATION_POSTDRAW && i >= 4) {
      EXPECT_EQ(100, g_Notes[i].Time - g_Notes[i - 2].Time) << "note " << i;
    }
  }
  g_Notes.clear();
  GUI_MOVIE_Delete(h);
  EXPECT_EQ((std::vector<int>{4}), Codes());  // delete: code 4, no stop
  EXPECT_EQ(0u, g_Notes[0].Value);
}

TEST_F(Movie, LateFramesAreDroppedOnASlowClock) {
  // Period 40 ms, each drawn frame costs 100 ms: frame 0 at 0 ends at 100; 1 (due 40) and 2
  // (due 80) are late; 3 is due at 120 and drawn then, ending at 220; 4 and 5 are dropped ...
  Bytes File = ReadFile(Path("small.avi"));
  Display Lcd(64, 48);
  GUI_X_SetFrameCost(100);
  SOURCE Src;
  Src.Data = File;
  GUI_MOVIE_HANDLE h = GUI_MOVIE_CreateEx(GetData, &Src, OnNotify);
  ASSERT_NE(0, h);
  Src.aRead.clear();
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_Delay(40 * 230 + 500);
  std::vector<U32> Want;
  for (U32 i = 0; i < 230; i += 3) {
    Want.push_back(i);
  }
  EXPECT_EQ(Want, Drawn());
  // Dropped frames are not read.
  std::vector<PACKET> aPacket = Packets(Path("small.avi"));
  for (auto &r : Src.aRead) {
    for (U32 i = 0; i < aPacket.size(); i++) {
      if (r.first == aPacket[i].Pos) {
        EXPECT_EQ(0u, i % 3) << "frame " << i << " read";
      }
    }
  }
  GUI_MOVIE_Delete(h);
}

TEST_F(Movie, GotoFrameCountsVideoEntriesFromTheStart) {
  Bytes File = ReadFile(Path("audio.avi"));
  std::vector<PACKET> aPacket = Packets(Path("audio.avi"));
  Display Lcd(160, 120);
  GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(File.data(), (U32)File.size(), OnNotify);
  ASSERT_NE(0, h);
  for (int Index : {150, 3, 205, 101, 99, 0}) {  // forward and backward across the windows
    g_Notes.clear();
    ASSERT_EQ(0, GUI_MOVIE_DrawFrame(h, Index, 0, 0)) << Index;
    ASSERT_EQ((std::vector<U32>{(U32)Index}), Drawn());
    RGB_IMAGE Want = Djpeg(File.data() + aPacket[Index].Pos, aPacket[Index].Size);
    int Max;
    double Mean;
    Lcd.Compare(Want, 0, 0, &Max, &Mean);
    EXPECT_LE(Max, 4) << Index;
    EXPECT_EQ(Index, GUI_MOVIE_GetFrameIndex(h));
  }
  // Out of range: a negative index is refused, the frame count changes nothing.
  EXPECT_EQ(1, GUI_MOVIE_GotoFrame(h, -1));
  EXPECT_EQ(0, GUI_MOVIE_GotoFrame(h, 210));
  EXPECT_EQ(0, GUI_MOVIE_GetFrameIndex(h));
  int x, y, xs, ys;
  EXPECT_EQ(0, GUI_MOVIE_GetPos(h, &x, &y, &xs, &ys));
  EXPECT_EQ(160, xs);
  EXPECT_EQ(120, ys);
  EXPECT_EQ(40, GUI_MOVIE_SetPeriod(h, 10));
  EXPECT_EQ(10, GUI_MOVIE_SetPeriod(h, 40));
  GUI_MOVIE_Delete(h);
}

// Offset of the idx1 data and of the avih data in an AVI.
size_t Find(const Bytes &b, const char *pId, bool Last = false) {
  std::string s(b.begin(), b.end());
  return Last ? s.rfind(pId) : s.find(pId);
}

TEST_F(Movie, IndexFlagsAndFrameCountComeFromIdx1) {
  Bytes File = ReadFile(Path("small.avi"));
  size_t Idx1 = Find(File, "idx1", true) + 8;
  size_t Avih = Find(File, "avih") + 8;
  struct {
    const char *pWhat;
    U32 Flags1;         // flags of frame 1's entry
    U32 TotalFrames;    // avih
    std::vector<U32> WantFirst;
    size_t WantNumDrawn;
  } const aCase[] = {
      {"flags 0x11 is a key frame", 0x11, 230, {0, 1, 2}, 230},
      {"flags 0x01 is not: drawn as nothing", 0x01, 230, {0, 1, 2}, 230},
      {"header claims more frames than idx1 holds", 0x10, 100000, {0, 1, 2}, 230},
  };
  for (const auto &c : aCase) {
    g_Notes.clear();
    Bytes f = File;
    Put32(f, Idx1 + 16 + 4, c.Flags1);
    Put32(f, Avih + 16, c.TotalFrames);
    Display Lcd(64, 48, 0xABCDEF);
    GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(f.data(), (U32)f.size(), OnNotify);
    ASSERT_NE(0, h) << c.pWhat;
    std::vector<U32> Painted;
    g_OnNotify = [&](int Code, U32 Index) {
      if (Code == GUI_MOVIE_NOTIFICATION_POSTDRAW && Index == 1) {
        Painted.push_back(Lcd.At(10, 10));
      }
      if (Code == GUI_MOVIE_NOTIFICATION_PREDRAW && Index == 1) {
        Lcd.m_p->pDeviceApi->pfSetPixelIndex(Lcd.m_p, 10, 10, 0xABCDEF);
      }
    };
    ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
    GUI_Delay(40 * 240);
    g_OnNotify = nullptr;
    std::vector<U32> d = Drawn();
    EXPECT_EQ(c.WantNumDrawn, d.size()) << c.pWhat;
    EXPECT_EQ(c.WantFirst, std::vector<U32>(d.begin(), d.begin() + 3)) << c.pWhat;
    ASSERT_EQ(1u, Painted.size());
    EXPECT_EQ(c.Flags1 & 0x10 ? 1 : 0, Painted[0] != 0xABCDEF ? 1 : 0) << c.pWhat;
    EXPECT_EQ(GUI_MOVIE_NOTIFICATION_STOP, g_Notes.back().Code);
    GUI_MOVIE_Delete(h);
  }
}

TEST_F(Movie, ReadFunctionCostPerFrame) {
  SOURCE Src;
  Src.Data = ReadFile(Path("small.avi"));
  std::vector<PACKET> aPacket = Packets(Path("small.avi"));
  GUI_MOVIE_HANDLE h = GUI_MOVIE_CreateEx(GetData, &Src, OnNotify);
  ASSERT_NE(0, h);
  size_t Calls0 = Src.aRead.size(), Bytes0 = Src.NumBytesDelivered;
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_Delay(40 * 240);
  // After the first frame (read at creation): one read per frame plus one idx1 window per 100
  // entries; bytes: the frames plus 16 per index entry.
  size_t Frames = 0;
  for (size_t i = 1; i < aPacket.size(); i++) {
    Frames += aPacket[i].Size;
  }
  EXPECT_EQ(aPacket.size() - 1 + 2, Src.aRead.size() - Calls0);
  EXPECT_EQ(Frames + 16 * (230 - 100), Src.NumBytesDelivered - Bytes0);
  GUI_MOVIE_Delete(h);
}

TEST_F(Movie, MemoryReadsStopAtTheEndOfTheFile) {
  // A frame whose size reaches past the end of memory is not read at all (no read beyond
  // FileSize); the movie stops after frame 0.
  Bytes File = ReadFile(Path("small.avi"));
  size_t Idx1 = Find(File, "idx1", true) + 8;
  Put32(File, Idx1 + 16 + 12, (U32)File.size());
  GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(File.data(), (U32)File.size(), OnNotify);
  ASSERT_NE(0, h);
  Display Lcd(64, 48);
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_Delay(1000);
  EXPECT_EQ((std::vector<U32>{0}), Drawn());
  EXPECT_EQ((std::vector<int>{2, 0, 1, 3}), Codes());
  // Frame 0 itself beyond the end: creation fails.
  Put32(File, Idx1 + 12, (U32)File.size());
  EXPECT_EQ(0, GUI_MOVIE_Create(File.data(), (U32)File.size(), OnNotify));
  GUI_MOVIE_Delete(h);
}

TEST_F(Movie, TimerFailureKeepsTheMovieStoppedAndOwnedByTheCaller) {
  Bytes File = ReadFile(Path("small.avi"));
  GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(File.data(), (U32)File.size(), OnNotify);
  ASSERT_NE(0, h);
  GUI_ALLOC_FailNth(1);
  EXPECT_EQ(1, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_ALLOC_FailNth(0);
  EXPECT_TRUE(g_Notes.empty());
  EXPECT_EQ(0, GUI_MOVIE_GetFrameIndex(h));  // still a movie
  Display Lcd(64, 48);
  EXPECT_EQ(0, GUI_MOVIE_Play(h));
  GUI_Delay(100);
  EXPECT_EQ(0, GUI_MOVIE_Delete(h));
  EXPECT_EQ(1, GUI_MOVIE_Delete(h));  // once only
}

TEST_F(Movie, AllocationFailuresNeverLeak) {
  Bytes File = ReadFile(Path("small.avi"));
  std::vector<GUIM_FRAME> aFrame(2);
  std::vector<Bytes> aJpeg = SmallFrames(2);
  aFrame[0].Jpeg = aJpeg[0];
  aFrame[1].Jpeg = aJpeg[1];
  Bytes Guim = MakeGuim(64, 48, 40, aFrame);
  Display Lcd(64, 48);
  for (const Bytes *pFile : {&File, &Guim}) {
    int Live = GUI_ALLOC_GetNumLiveBlocks();
    BENCH_Alloc_ForEachFailure([&](int k) {
      GUI_X_SetTime(0);
      GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(pFile->data(), (U32)pFile->size(), nullptr);
      if (h) {
        GUI_MOVIE_Show(h, 0, 0, 1);
        GUI_Delay(40 * 250);
        GUI_MOVIE_Delete(h);
      } else {
        EXPECT_NE(0, k);
      }
      EXPECT_EQ(Live, GUI_ALLOC_GetNumLiveBlocks()) << "failing request " << k;
      EXPECT_EQ(0, GUI_TIMER_GetNumTimers());
    });
  }
}

TEST_F(Movie, DeleteFromItsOwnStopNotification) {
  Bytes File = ReadFile(Path("small.avi"));
  GUI_MOVIE_HANDLE h = GUI_MOVIE_Create(File.data(), (U32)File.size(), OnNotify);
  ASSERT_NE(0, h);
  Display Lcd(64, 48);
  g_OnNotify = [&](int Code, U32) {
    if (Code == GUI_MOVIE_NOTIFICATION_STOP || Code == GUI_MOVIE_NOTIFICATION_POSTDRAW) {
      GUI_MOVIE_Delete(h);
    }
  };
  ASSERT_EQ(0, GUI_MOVIE_Show(h, 0, 0, 0));
  GUI_Delay(500);
  EXPECT_EQ((std::vector<int>{2, 0, 1, 4}), Codes());
  EXPECT_EQ(-1, GUI_MOVIE_GetFrameIndex(h));
}

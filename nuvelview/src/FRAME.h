/*
 * FRAME: the viewer's program shell: the multiple-document frame with its menus, status bar
 * and client area, the stored settings, the commands, the poll timer that attaches to the
 * simulation, and the fitting of the frame to its windows.
 */
#ifndef FRAME_H
#define FRAME_H

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <map>

#include "VIEWS.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

/* Command numbers of the menus and accelerators. */
enum {
  CMD_ABOUT = 104, CMD_EXIT = 105, CMD_VISLAYER0 = 500, CMD_COLORS0 = 505, CMD_COMPOSITE = 510,
  CMD_VIRTLAYER0 = 511, CMD_ALWAYSONTOP = 531, CMD_DISPLAYMODE = 532, CMD_GRIDCOLOR = 533,
  CMD_COPY = 540, CMD_ZOOM0 = 550, CMD_FIT = 570, CMD_CASCADE = 600, CMD_TILEH = 601, CMD_TILEV = 602
};

struct FRAME_SETTINGS {
  uint32_t multiDisplay = 0;
  uint32_t gridColor = 0x3F3F3F;  /* Windows colour value: red in the low byte */
  uint32_t alwaysOnTop = 1;
};

/* The settings key below HKEY_CURRENT_USER. */
extern const char FRAME_SETTINGS_KEY[];

FRAME_SETTINGS FRAME_ReadSettings(void);
void FRAME_WriteSettings(const FRAME_SETTINGS& s);

class Frame : public QMainWindow {
  Q_OBJECT
 public:
  explicit Frame(const FRAME_SETTINGS& settings);
  ~Frame() override;

  const FRAME_SETTINGS& Settings() const { return settings_; }
  void OnCommand(int id);
  /* One tick of the client area's 20 ms timer. */
  void OnTimer();

  ViewWindow* OpenLayerWindow(int layer, bool virt);
  ViewWindow* OpenColorWindow(int layer);
  ViewWindow* OpenCompositeWindow();
  void FitFrame();
  /* Enables and checks the frame menu's items as on opening a menu. */
  void UpdateMenus();
  /* The OK of the display-mode dialog. */
  void ApplyDisplayMode(bool multiDisplay);
  void SetGridColor(uint32_t colorref);
  void SetAlwaysOnTop(bool on);

  QAction* Action(int id) const;
  QMenu* ContextMenu() const { return context_; }
  QMdiArea* Client() const { return mdi_; }
  QLabel* StatusPart(int part) const;
  QList<ViewWindow*> Views() const;
  int CountViews(VIEW_KIND kind, int layer = -2) const;

  /* Called by the child windows. */
  void ShowMouseText(const QString& text);
  void CompositeDestroyed();
  bool CompositeOpenedThisRun() const { return compositeOpened_; }
  QSize ChildNonClient() const;
  int lastMouse[15][2];

 private:
  void BuildMenus();
  void ShowModeText();
  QMdiSubWindow* AddChild(ViewWindow* v, const QPoint& pos, const QSize& clientSize);
  void Placement(int layer, QPoint* slot, QSize* outer) const;
  QSize LayerOuterSize(int layer) const;
  QSize NeededClientSize() const;
  void MoveOntoDesktop(QMdiSubWindow* sub, int neededOuterWidth);
  void KeepOnDesktop(QMdiSubWindow* sub);
  void Tile(bool horizontal);
  void AboutBox();
  void DisplayModeDialog();
  void GridColorDialog();

  FRAME_SETTINGS settings_;
  QMdiArea* mdi_ = nullptr;
  QMenu* context_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QLabel* status_[2] = {nullptr, nullptr};
  QTimer timer_;
  std::map<int, QAction*> actions_;
  int compositeCount_ = 0;
  bool compositeOpened_ = false;
  bool modeTextShown_ = false;
  bool wasValid_ = false;
};

#endif

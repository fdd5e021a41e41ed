#pragma once
// The small platform layer the window relies on: the font classes, labels
// that size themselves to their caption, edit boxes that keep the colour they
// were painted with, the chart image backed by our own canvas, and the error
// box shown when a floating-point fault escapes an event handler.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "chart/Canvas.h"
#include "common/Color.h"
#include "render/Fonts.h"
#include "resources/Pictures.h"

class QApplication;
class QMessageBox;

namespace brv {

// Loads the compiled-in layout font and Qt's Ukrainian texts and gives the application a fixed look
// (style, palette, font) that does not depend on the desktop.
void SetUpApplication(QApplication& app);
// Installs Qt's own Ukrainian texts (file dialog, message box buttons, a
// field's context menu), compiled in; SetUpApplication calls it.
void LoadQtTranslations(QApplication& app);
QColor ToQColor(TColor color);
// The decimal separator numbers are shown with: the user's regional one, "." where the region gives none.
QString DecimalSeparator();

// A label that sizes itself to its caption, keeping its layout height.
class TLabel : public QLabel {
public:
    TLabel(const QString& caption, FontClass size, TColor background, int height, QWidget* parent);
    void SetCaption(const QString& caption);

protected:
    // Painted as the chart renderer paints captions (DrawCaption).
    void paintEvent(QPaintEvent* event) override;

private:
    FontClass size_;
};

// A formula picture at its natural size, painted at the display's resolution
// (sharp at any scaling) by the same code that draws it into saved charts and
// reports. pixmap() holds the picture at its natural size.
class TPicture : public QLabel {
public:
    TPicture(Formula formula, const QColor& background, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Formula formula_;
    QColor background_;
};

// An edit box whose background colour is set as a TColor and read back as set.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

private:
    TColor color_ = clWindow;
};

// A group box drawn as on the classic desktop: an etched frame whose top
// line runs through the middle of the caption. Children are placed in the
// box's own coordinates, frame included.
class TGroupBox : public QWidget {
public:
    TGroupBox(const QString& caption, QWidget* parent);
    QString Caption() const { return caption_; }
    // The caption's font: the window's, condensed just enough for a caption
    // wider than the box to end inside the frame.
    QFont CaptionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// Shows a Canvas; repaint after the canvas changed.
class TChartImage : public QWidget {
public:
    TChartImage(int width, int height, QWidget* parent);
    // The chart's pixels, made white on first use: until a chart is drawn the
    // image shows white without holding a buffer of them (2 MB a window).
    Canvas& canvas();
    const Canvas& canvas() const;
    // Makes the whole image white (at once while it still has no pixels).
    void Clear();
    // The pixels as an image sharing the canvas buffer.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pixelsWide_, pixelsHigh_;  // the canvas's size, fixed when the image is made
    mutable std::optional<Canvas> canvas_;
};

// Where escaped errors go. The default shows a modal box with the error's
// text plus a full stop, an OK button, a stop icon and the application's
// title; tests install a recorder instead.
using ErrorReporter = std::function<void(const QString& message)>;
void SetErrorReporter(ErrorReporter reporter);
// The default reporter's box, not yet shown.
std::unique_ptr<QMessageBox> NewErrorBox(const QString& message);
void ReportHandlerError(const char* what);

// Runs an event handler; a floating-point fault ends it where it happened and
// is reported once the handler has returned.
void RunHandler(const std::function<void()>& handler);

// The application's title, used as the error box caption.
inline constexpr const char* ApplicationTitle = "BRV";

}  // namespace brv

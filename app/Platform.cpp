#include "Platform.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>

#include "common/FloatError.h"

namespace brv {
namespace {

// Open Sans, measured against the layout's caption widths, comes closest of
// the free fonts Debian ships (see README).
constexpr const char* FontFile = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf";
QString g_fontFamily = QStringLiteral("Open Sans");

ErrorReporter& Reporter() {
    static ErrorReporter reporter = [](const QString& message) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), message, QMessageBox::Ok);
        box.setObjectName("ErrorBox");
        box.exec();
    };
    return reporter;
}

}  // namespace

void UseLayoutFontOnly() {
    // An empty font configuration of our own; SetUpApplication adds the one font file.
    FcConfig* config = FcConfigCreate();
    if (config && !FcConfigSetCurrent(config)) FcConfigDestroy(config);
}

QColor ToQColor(TColor color) { return QColor::fromRgba(ColorToArgb(color)); }

void SetUpApplication(QApplication& app) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(FontFile));
    if (id < 0) {
        std::fprintf(stderr, "brv: font %s is missing; install the Debian package fonts-open-sans\n", FontFile);
    } else {
        g_fontFamily = QFontDatabase::applicationFontFamilies(id).value(0, g_fontFamily);
    }
    app.setApplicationName(QString::fromLatin1(ApplicationTitle));
    app.setStyle(QStyleFactory::create("Fusion"));

    QPalette palette;
    const QColor face = ToQColor(clBtnFace), window = ToQColor(clWindow), text = ToQColor(clWindowText);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::Base, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Text, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(109, 109, 109));
    app.setPalette(palette);
    app.setFont(LayoutFont(FontClass::Small));
}

QFont LayoutFont(FontClass size) {
    QFont font(g_fontFamily);
    font.setPixelSize(size == FontClass::Small ? 11 : size == FontClass::Medium ? 13 : 16);
    // Unhinted advances keep caption widths the same on every screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

TLabel::TLabel(const QString& caption, FontClass size, TColor background, int height, QWidget* parent)
    : QLabel(parent), size_(size) {
    // The window's font and colours are the application's: set only what differs,
    // since every font or palette change is costly with a hundred labels.
    if (size != FontClass::Small) setFont(LayoutFont(size));
    setAutoFillBackground(true);
    if (background != clBtnFace) {
        QPalette p = palette();
        p.setColor(QPalette::Window, ToQColor(background));
        setPalette(p);
    }
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMargin(0);
    setIndent(0);
    resize(0, height);
    SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    // Many labels share a caption ("мм", "D    ="); measure each text once per font size.
    static QHash<QPair<int, QString>, int> widths;
    const auto key = qMakePair(static_cast<int>(size_), caption);
    auto it = widths.constFind(key);
    if (it == widths.constEnd()) it = widths.insert(key, QFontMetrics(font()).horizontalAdvance(caption));
    resize(*it, height());
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // The application palette already paints edit boxes clWindow.
    setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::SetColor(TColor color) {
    color_ = color;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(group, QPalette::Base, ToQColor(color));
    setPalette(p);
}

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
    setAccessibleName(caption);
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int middle = metrics.height() / 2;
    const QColor shadow(160, 160, 160), light(255, 255, 255);
    painter.setPen(light);
    painter.drawRect(1, middle + 1, width() - 2, height() - middle - 2);
    painter.setPen(shadow);
    painter.drawRect(0, middle, width() - 2, height() - middle - 2);
    const QRect title(8, 0, metrics.horizontalAdvance(caption_) + 4, metrics.height());
    painter.fillRect(title, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter, caption_);
}

TChartImage::TChartImage(int width, int height, QWidget* parent) : QWidget(parent), canvas_(width, height) {
    resize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TChartImage::Picture() const {
    return QImage(reinterpret_cast<const uchar*>(canvas_.Bits()), canvas_.Width(), canvas_.Height(), canvas_.Width() * 4,
                  QImage::Format_RGB32);
}

void TChartImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportHandlerError(const char* what) {
    QString message = QString::fromUtf8(what);
    // A full stop is appended when the text ends in a character sorting after it, as a letter does.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
    Reporter()(message);
}

void RunHandler(const std::function<void()>& handler) {
    const char* failure = nullptr;
    try {
        handler();
    } catch (const FloatError& error) {
        failure = error.what();
    }
    if (failure) ReportHandlerError(failure);
}

}  // namespace brv

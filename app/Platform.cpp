#include "Platform.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
#include <QPixmap>
#include <QResource>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>
#include <utility>

#include "common/FloatError.h"
#include "form/ErrorBox.h"
#include "render/Caption.h"

namespace brv {
namespace {

ErrorReporter& Reporter() {
    static ErrorReporter reporter = [](const QString& message) { NewErrorBox(message)->exec(); };
    return reporter;
}

}  // namespace

std::unique_ptr<QMessageBox> NewErrorBox(const QString& message) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), message, QMessageBox::Ok);
    box->setObjectName("ErrorBox");
    // A screen reader announces an alert by its name and description; the name alone is the title.
    box->setAccessibleDescription(message);
    return box;
}

QColor ToQColor(TColor color) { return QColor::fromRgba(ColorToArgb(color)); }

void LoadQtTranslations(QApplication& app) {
    // The window is Ukrainian whatever the desktop's language: Qt's own texts follow it.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/translations/qtbase_uk.qm")) && QCoreApplication::installTranslator(translator)) return;
    delete translator;
    std::fputs("brv: the compiled-in Ukrainian translation of Qt could not be loaded; Qt's own dialogs stay in English\n", stderr);
}

void SetUpApplication(QApplication& app) {
    LoadLayoutFont();
    LoadQtTranslations(app);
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
    // The window's own icon, for title bars and window lists: the desktop's icon
    // rendered at build time, compiled in as RGBA bytes.
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        const QResource pixels(QStringLiteral(":/icons/brv-%1.rgba").arg(size));
        if (pixels.isValid() && pixels.compressionAlgorithm() == QResource::NoCompression && pixels.size() == qint64{size} * size * 4)
            icon.addPixmap(QPixmap::fromImage(QImage(pixels.data(), size, size, QImage::Format_RGBA8888)));
    }
    QApplication::setWindowIcon(icon);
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
    resize(CaptionWidth(size_, caption), height());
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawCaption(painter, rect(), text(), size_, palette().color(QPalette::Window));
}

TPicture::TPicture(Formula formula, const QColor& background, QWidget* parent)
    : QLabel(parent), formula_(formula), background_(background) {
    setPixmap(QPixmap::fromImage(FormulaImage(formula, background)));
    resize(FormulaSize(formula));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawFormula(painter, formula_, background_);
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

namespace {
// The caption's background starts this far in from the box's left edge and
// takes two pixels on each side of the text; the same inset is kept on the right.
constexpr int CaptionInset = 8, CaptionPadding = 2;
}  // namespace

QFont TGroupBox::CaptionFont() const {
    QFont f = font();
    const int room = width() - 2 * CaptionInset - 2 * CaptionPadding;
    // A horizontal stretch of the same face; the smallest that is still wider than needed is not used.
    for (int stretch = 100; stretch > 70 && QFontMetrics(f).horizontalAdvance(caption_) > room; --stretch) f.setStretch(stretch - 1);
    return f;
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont captionFont = CaptionFont();
    const QFontMetrics metrics(captionFont);
    const int middle = QFontMetrics(font()).height() / 2;
    const QColor shadow(160, 160, 160), light(255, 255, 255);
    painter.setPen(light);
    painter.drawRect(1, middle + 1, width() - 2, height() - middle - 2);
    painter.setPen(shadow);
    painter.drawRect(0, middle, width() - 2, height() - middle - 2);
    const QRect title(CaptionInset, 0, metrics.horizontalAdvance(caption_) + 2 * CaptionPadding, metrics.height());
    painter.fillRect(title, palette().color(QPalette::Window));
    painter.setFont(captionFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter, caption_);
}

TChartImage::TChartImage(int width, int height, QWidget* parent) : QWidget(parent), pixelsWide_(width), pixelsHigh_(height) {
    resize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const Canvas& TChartImage::canvas() const {
    if (!canvas_) canvas_.emplace(pixelsWide_, pixelsHigh_);
    return *canvas_;
}

Canvas& TChartImage::canvas() { return const_cast<Canvas&>(std::as_const(*this).canvas()); }

void TChartImage::Clear() {
    if (canvas_) canvas_->FillRect(0, 0, pixelsWide_, pixelsHigh_);
}

QImage TChartImage::Picture() const {
    const Canvas& pixels = canvas();
    return QImage(reinterpret_cast<const uchar*>(pixels.Bits()), pixels.Width(), pixels.Height(), pixels.Width() * 4,
                  QImage::Format_RGB32);
}

void TChartImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A new canvas is white: the same pixels, without making it.
    if (!canvas_)
        painter.fillRect(event->rect(), QColor(Qt::white));
    else
        painter.drawImage(0, 0, Picture());
}

QString DecimalSeparator() {
    const QString separator = QLocale::system().decimalPoint();
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportHandlerError(const char* what) {
    Reporter()(QString::fromStdString(form::ErrorBoxText(what)));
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

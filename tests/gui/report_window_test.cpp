// brv-report against the window: the program's captions and chart files for
// the window's documented batches equal what the window shows after the same
// inputs are typed into it, caption for caption and pixel for pixel.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "GuiFixture.h"
#include "render/ChartLayout.h"

namespace brv::gui {
namespace {

const char* const DefaultSizes[25] = {"20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35",
                                      "20,35", "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50",
                                      "20,60", "20,60", "20,70", "20,75", "20,80", "21,00", "20,55"};

struct Batch {
    const char* Identification;
    int SampleSize;
    const char* Everything;  // every size and both limits, or null for the window's defaults
};

const Batch Batches[] = {
    {"Іваненко, 25 розмірів", 25, nullptr},
    {"Іваненко, 15 розмірів", 15, nullptr},
    {"Усе 20,00", 25, "20,00"},
};

QString RowOf(const Batch& b) {
    QStringList cells{QString::fromUtf8(b.Identification), b.Everything ? b.Everything : "20,00", b.Everything ? b.Everything : "20,70"};
    for (int k = 0; k < b.SampleSize; ++k) cells << (b.Everything ? b.Everything : DefaultSizes[k]);
    return cells.join(';');
}

class ReportWindowTest : public GuiTest {
protected:
    void TypeIntoWindow(const Batch& b) {
        if (b.SampleSize == 15) QTest::mouseClick(Check(16), Qt::LeftButton);
        Edit(26)->setText(QString::fromUtf8(b.Identification));  // QTest types only Latin keys
        if (b.Everything)
            for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28})
                Type(f, QString::fromUtf8(b.Everything));
        Calculate();
    }
    QImage WindowChartArea() const {
        return Find("GroupBox3")->grab(QRect(ChartImageLeft, ChartImageTop, ChartImageWidth, ChartImageHeight)).toImage();
    }
};

TEST_F(ReportWindowTest, CaptionsAndChartFilesEqualTheWindow) {
    QTemporaryDir dir;
    QStringList rows;
    for (const Batch& b : Batches) rows << RowOf(b);
    QFile input(dir.filePath("batches.csv"));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write((rows.join('\n') + '\n').toUtf8());
    input.close();

    QProcess report;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", "uk_UA.UTF-8");
    environment.insert("LC_ALL", "uk_UA.UTF-8");
    report.setProcessEnvironment(environment);
    report.start(BRV_REPORT_PROGRAM, {"--format", "json", "--png", dir.filePath("charts"), input.fileName()});
    ASSERT_TRUE(report.waitForFinished(600000));  // a guard against a hang: minutes under the sanitizers on a loaded machine
    EXPECT_EQ(report.exitCode(), 1) << "the third batch ends with a fault";
    EXPECT_EQ(
        report.readAllStandardError().trimmed(),
        QByteArray(dir.filePath("batches.csv").toUtf8() +
                   ":3: Floating point division by zero; shown before it: T = 0,000 мм, mean = 20,000 мм, S = 0,0000 мм, 6S = 0,0000 мм"));
    const QJsonArray objects = QJsonDocument::fromJson(report.readAllStandardOutput()).array();
    ASSERT_EQ(objects.size(), 3);

    const char* const labels[] = {"Label95", "Label79", "Label80", "Label81"};
    const char* const keys[] = {"T", "mean", "S", "6S"};
    for (std::size_t i = 0; i < std::size(Batches); ++i) {
        const Batch& b = Batches[i];
        SCOPED_TRACE(b.Identification);
        SetUp();
        TypeIntoWindow(b);
        const QJsonObject captions = objects[static_cast<qsizetype>(i)].toObject()["captions"].toObject();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(captions[keys[k]].toString(), Caption(labels[k])) << labels[k];

        const QStringList charts = QDir(dir.filePath("charts")).entryList({QString("%1-*.png").arg(i + 1)});
        if (RecordedErrors().empty()) {
            ASSERT_EQ(charts.size(), 1);
            QImage written(QDir(dir.filePath("charts")).filePath(charts[0]));
            ASSERT_FALSE(written.isNull());
            const QImage window = WindowChartArea().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(written.size(), window.size());
            written = written.convertToFormat(QImage::Format_RGB32);
            int differing = 0;
            for (int y = 0; y < window.height(); ++y)
                for (int x = 0; x < window.width(); ++x) differing += written.pixel(x, y) != window.pixel(x, y);
            EXPECT_EQ(differing, 0) << "pixels of " << charts[0].toStdString() << " differ from the window's chart area";
        } else {
            // A batch the window ends with a fault gets no chart file.
            EXPECT_EQ(RecordedErrors().front(), "Floating point division by zero.");
            EXPECT_TRUE(charts.isEmpty());
        }
    }
}

}  // namespace
}  // namespace brv::gui

// Runs the GUI tests on Qt's offscreen platform (unless another is chosen)
// under Ukrainian regional settings, with the error box recorded, not shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "GuiFixture.h"

namespace brv::gui {
std::vector<QString>& RecordedErrors() {
    static std::vector<QString> errors;
    return errors;
}
}  // namespace brv::gui

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "uk_UA.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    brv::UseLayoutFontOnly();
    QApplication app(argc, argv);
    brv::SetUpApplication(app);
    brv::SetErrorReporter([](const QString& message) { brv::gui::RecordedErrors().push_back(message); });
    return RUN_ALL_TESTS();
}

// Building the main window and painting it for the first time, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>

#include "app/Platform.h"
#include "app/Unit_main.h"

namespace {

void BuildAndFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh form on each pass keeps every grab() a first paint; the form's destruction is
        // timed as well.
        TForm1 form;
        QPixmap picture = form.grab();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BuildAndFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, because Qt chooses its platform plugin there; the 1
    // replaces a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    brv::UseLayoutFontOnly();
    QApplication app(argc, argv);
    brv::SetUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

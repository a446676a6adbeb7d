// Fuzzes the graphic base loader over a whole base directory. The input is
// split into files at the separator "@@": index, then "m", "e", "y", "k" of
// plan 1 and the same of plan 2, then a plan picture given as a metafile and
// one given as a bitmap. Missing parts are missing files.

#include "gbase_test_support.h"
#include "gbase_writer.h"
#include "sitedoc/model/graphic_base_loader.h"

#include <QGuiApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

using namespace sardon::sitedoc;

namespace {

const char *const kFiles[] = {"ghbase.dat", "m1.dat", "e1.dat", "y1.dat", "k1.dat",
                              "m2.dat", "e2.dat", "y2.dat", "k2.dat", "g1.emf", "g2.bmp"};
const std::string kSeparator = "@@";

std::string joinSample()
{
    const gen::BaseSpec base = testdata::sampleBase();
    std::string out = gen::indexFile(2).toStdString();
    for (const gen::PlanSpec &planDesc : base.plans) {
        const TMapRec plan = gen::buildPlan(planDesc);
        for (const QByteArray &bytes : {gen::planFile(plan), gen::readerFile(gen::readerGroups(plan)),
                                        gen::outsideLoopFile(plan), gen::extensionFile(plan)})
            out += kSeparator + bytes.toStdString();
    }
    return out;
}

// Metafile pictures may hold text, and fonts need a GUI application.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz-gbase";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

} // namespace

extern "C" size_t SardonFuzzSeedCount() { return 2; }
extern "C" std::string SardonFuzzSeed(size_t index)
{
    return index == 0 ? joinSample() : gen::indexFile(1).toStdString() + kSeparator + "short";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    static QTemporaryDir dir;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const QString path = dir.path() + QLatin1Char('/');
    std::size_t pos = 0;
    for (const char *name : kFiles) {
        QFile::remove(path + QLatin1String(name));
        if (pos == std::string::npos)
            continue;
        const std::size_t end = input.find(kSeparator, pos);
        const std::string part = input.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        testdata::writeBytes(path + QLatin1String(name), QByteArray::fromStdString(part));
        pos = end == std::string::npos ? std::string::npos : end + kSeparator.size();
    }
    PlanModel model;
    GraphicBaseLoader::LoadGraphicBaseIndex(model, path, true);
    try {
        GraphicBaseLoader::LoadPlanData(model, path);
    } catch (const EGraphicBaseError &) {
        // a damaged plan file ends the loading: the expected outcome of most inputs
    }
    return 0;
}

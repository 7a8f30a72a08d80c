// Removing an entry from a long user list: the whole TemplateFiles list and
// its SmallIndex partner are renumbered, which once re-parsed config.ini for
// every key it changed. A list of 1 000 entries should take milliseconds.

#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray listOf(int entries)
{
    QByteArray text = "[TemplateFiles]\nCount=" + QByteArray::number(entries) + "\n";
    QByteArray small = "[SmallIndex]\n";
    for (int n = 1; n <= entries; ++n) {
        text += "File" + QByteArray::number(n) + "=/home/user/Pictures/template" + QByteArray::number(n) + ".jpg\n";
        small += "File" + QByteArray::number(n) + "=" + QByteArray::number(n) + ".pjt\n";
    }
    return text + small;
}

void RemoveFromLongList(benchmark::State& st)
{
    QTemporaryDir dir;
    pj::Settings settings(dir.path());
    const QByteArray config = listOf(int(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        QFile file(settings.configFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config) != config.size()) {
            st.SkipWithError("cannot write config.ini");
            return;
        }
        file.close();
        st.ResumeTiming();
        const auto removed = pj::removeListEntry(settings, pj::keys::kTemplateFiles, 1, pj::keys::kSmallIndex);
        if (!removed.ok()) {
            st.SkipWithError("the entry was not removed");
            return;
        }
    }
}
BENCHMARK(RemoveFromLongList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

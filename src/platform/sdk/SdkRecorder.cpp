#include "platform/sdk/SdkRecorder.h"

#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"

namespace bf {
namespace {

struct State {
    std::vector<SdkCall> calls;
    std::string file;
    bool warned = false;
};

State& GetState()
{
    static State state;
    return state;
}

}  // namespace

std::string SdkRecorder::Line(const SdkCall& call)
{
    nlohmann::ordered_json line;
    line["sdk"] = call.sdk;
    line["call"] = call.call;
    for (auto it = call.args.begin(); it != call.args.end(); ++it) {
        line[it.key()] = it.value();
    }
    return line.dump();
}

void SdkRecorder::Record(const std::string& sdk, const std::string& call, nlohmann::json args)
{
    State& st = GetState();
    st.calls.push_back({sdk, call, std::move(args)});
    if (st.file.empty()) {
        return;
    }
    std::ofstream out(st.file, std::ios::app);
    if (out) {
        out << Line(st.calls.back()) << '\n';
    } else if (!st.warned) {
        st.warned = true;
        Log::Warning("analytics: cannot append to " + st.file);
    }
}

const std::vector<SdkCall>& SdkRecorder::Calls() { return GetState().calls; }

void SdkRecorder::Clear() { GetState().calls.clear(); }

void SdkRecorder::SetDataDir(const std::string& dataDir)
{
    State& st = GetState();
    st.warned = false;
    st.file = dataDir.empty() ? std::string() : (std::filesystem::path(dataDir) / kFileName).string();
}

}  // namespace bf

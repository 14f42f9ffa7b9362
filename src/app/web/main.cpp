// The page's program: the start-up parameters of the URL's query, the data folder in the browser's
// storage, then the game in its canvas. Faults of the start show on the page as well as the console.
#include <iostream>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/StartupQuery.h"
#include "app/web/Page.h"
#include "app/web/Storage.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

int main()
{
    using namespace bf;
    const Result<std::vector<std::string>> args = ArgsFromQuery(Page::Query());
    if (!args) {
        std::cerr << args.ErrorText();
        Page::ShowMessage(FirstLine(args.ErrorText()));
        return 2;
    }
    AppOptions options;
    std::ostringstream help;
    std::ostringstream fault;
    if (const std::optional<int> exit = ParseCommandLine(*args, options, help, fault)) {
        std::cerr << fault.str();
        Page::ShowMessage(FirstLine(fault.str()));
        return *exit;
    }
    Page::ConnectVibration();
    if (options.benchRender) {
        // The benchmark plays a level of its own: the player's stored progress stays out of it.
        options.dataDir = "/bridgefront-benchmark";
    } else {
        options.dataDir = PageStorage::DataDir();
        PageStorage::Connect();
    }

    // The run's start writes its faults to std::cerr; they go to the page too. Once the frames run
    // (in the browser's hands, after this returns), the console alone has what they say.
    std::ostringstream startup;
    std::streambuf* console = std::cerr.rdbuf(startup.rdbuf());
    const int status = RunApp(options);
    std::cerr.rdbuf(console);
    std::cerr << startup.str();
    if (status != 0) {
        Page::ShowMessage(FirstLine(startup.str()));
    }
    return status;
}

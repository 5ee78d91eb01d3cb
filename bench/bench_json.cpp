// Json parsing and printing beside nlohmann::json and Boost.JSON on the same inputs:
// one large media-library-shaped document and many small patch lines as sent on the wire.
// RapidJSON and simdjson's DOM are measured on the large document for reference.
//   build/bin/bench_json --benchmark_min_time=0.5
#include <malloc.h>

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "glimvane/core/json.h"

namespace {

using tessarine::Json;
using tessarine::JsonArray;

// Outputs of tens of megabytes would otherwise come from fresh mappings, and the page faults
// of touching them (costly and erratic on virtual machines) would swamp the printers' own
// work. Freed memory stays in the heap instead, for every library alike.
const bool kHeapKept = [] {
    // With no mappings allowed, malloc serves large blocks from the heap too.
    mallopt(M_MMAP_MAX, 0);
    // Up to 1 GiB of free memory at the top of the heap is kept rather than handed back to the
    // system.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The value itself carries nothing; initialising the constant is what makes both calls run
    // before the benchmarks start.
    return true;
}();

// 255 collections of 255 slots each, with names, URLs, integers and fractional numbers of
// the kinds a library holds (frame rates, durations, positions, levels).
const std::string& libraryText() {
    // Built on the first call and kept for the whole run, so the parsers and printers share one
    // identical text.
    static const std::string text = [] {
        // The fixed seed repeats the same draws on each run. Adding, removing or reordering draws
        // below changes the document and makes earlier figures incomparable.
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double rates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
        Json library;
        library["version"] = "3.6.0";
        library["name"] = "Main stage show";
        JsonArray& collections = library["collections"].asMutableArray();
        for (int c = 0; c < 255; ++c) {
            Json collection;
            collection["id"] = c;
            // The escaped bytes are an en dash in UTF-8, so the text is not pure ASCII. Collection
            // 9 becomes "Collection 9 – Act 2".
            collection["name"] = "Collection " + std::to_string(c) + " \xE2\x80\x93 Act " + std::to_string(c % 7);
            collection["color"] = "rgba(" + std::to_string(c) + ",128,64,1)";
            // This refers into collection, which is why collection is moved into the library only
            // after its last slot has been added.
            JsonArray& slots = collection["slots"].asMutableArray();
            slots.reserve(255);
            for (int s = 0; s < 255; ++s) {
                Json slot;
                // Ids run without gaps across collections, from 0 to 254 * 255 + 254 = 65024.
                slot["id"] = c * 255 + s;
                // The inner quotes make printers escape and parsers unescape: slot 7 is named Clip
                // 7 "take 2".
                slot["name"] = "Clip " + std::to_string(s) + " \"take " + std::to_string(s % 5) + "\"";
                slot["url"] = "core://media/collection" + std::to_string(c) + "/clip_" + std::to_string(s) + ".mov";
                slot["thumbnail"] = "http://192.168.1.20:8080/thumbs/" + std::to_string(c * 255 + s) + ".jpg";
                slot["width"] = 1920;
                slot["height"] = 1080;
                // The modulus must equal the number of entries in rates.
                slot["frameRate"] = rates[random() % 8];
                // Whole milliseconds written as seconds, from 0 to 3599.999, giving at most three
                // decimals.
                slot["duration"] = double(random() % 3600000) / 1000.0;
                slot["inPoint"] = 0;
                // An unrounded fraction below 3600, which needs many digits to print, unlike the
                // short decimals around it. It is drawn independently of duration.
                slot["outPoint"] = unit(random) * 3600.0;
                slot["volume"] = double(random() % 101) / 100.0;
                // True for slots 0, 3, 6 and so on, 85 of the 255.
                slot["loop"] = (s % 3) == 0;
                slot["tags"] = Json(JsonArray{Json("video"), Json("hd")});
                slots.push_back(std::move(slot));
            }
            collections.push_back(std::move(collection));
        }
        return library.toString(false);
    }();
    return text;
}

const std::vector<std::string>& patchLines() {
    static const std::vector<std::string> lines = [] {
        std::mt19937_64 random(11);
        // The order matters: i % 5 picks both the name here and the kind of value in the switch
        // below, so the two must change together.
        const char* properties[] = {"opacity", "volume", "playing", "name", "position"};
        std::vector<std::string> result;
        result.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            Json op;
            op["op"] = "replace";
            std::string property = properties[i % 5];
            op["path"] = "/players/" + std::to_string(random() % 8) + "/feeds/" +
                         std::to_string(random() % 4) + "/" + property;
            switch (i % 5) {
            // Thousandths from 0 to 1.
            case 0: op["value"] = double(random() % 1001) / 1000.0; break;
            // Half steps from -50 to 50: a draw of 0 gives -50, 101 gives 0.5 and 200 gives 50.
            case 1: op["value"] = double(random() % 201) / 2.0 - 50.0; break;
            case 2: op["value"] = (random() & 1) != 0; break;
            case 3: op["value"] = "Feed " + std::to_string(random() % 100); break;
            // Thousandths from 0 to 99999.999.
            default: op["value"] = double(random() % 100000000) / 1000.0; break;
            }
            // Each line is a complete JSON array holding a single operation, so it can be parsed
            // on its own.
            result.push_back(Json(JsonArray{op}).toString(false));
        }
        return result;
    }();
    return lines;
}

int64_t totalBytes(const std::vector<std::string>& lines) {
    int64_t bytes = 0;
    for (const auto& line : lines)
        bytes += int64_t(line.size());
    return bytes;
}

// ---- large document: parse

void Library_Parse_Glim(benchmark::State& state) {
    // Fetched ahead of the loop, so building the text on first use is not timed.
    const std::string& text = libraryText();
    for (auto _ : state) {
        // A new value each round, so the cost of freeing the parsed tree is timed along with the
        // parse, as it is for the peers that return a temporary.
        Json value;
        benchmark::DoNotOptimize(Json::parseString(text, value));
    }
    // Throughput is counted in input bytes, the same number for each parser of this document.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void Library_Parse_Nlohmann(benchmark::State& state) {
    const std::string& text = libraryText();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void Library_Parse_Boost(benchmark::State& state) {
    const std::string& text = libraryText();
    for (auto _ : state)
        benchmark::DoNotOptimize(boost::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// RapidJSON's document with its default pool allocator, exact number reading as ours.
void Library_Parse_RapidJson(benchmark::State& state) {
    const std::string& text = libraryText();
    for (auto _ : state) {
        // Constructed inside the loop, so allocating and releasing its pool is part of the time.
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// simdjson's DOM parser reuses its one document buffer, as its documentation advises.
void Library_Parse_Simdjson(benchmark::State& state) {
    // simdjson may read a little past the end of its input, so the text is copied once into a
    // padded buffer before timing starts.
    const simdjson::padded_string text(libraryText());
    // Kept across rounds, so after the first parse the buffers are already allocated, a cost the
    // other parsers here pay each round.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element document;
        // get stores the root and returns the error code. The element points into the parser's
        // memory and is valid only until the next parse.
        benchmark::DoNotOptimize(parser.parse(text).get(document));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// ---- large document: print

void Library_Print_Glim(benchmark::State& state) {
    Json value;
    // Parsing is setup here; only the printing below is timed.
    Json::parseString(libraryText(), value);
    bool pretty = state.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = value.toString(pretty);
        // Each round prints the same value, so the last size stands for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // Counts output bytes. Pretty text is longer than compact text, so compare times rather than
    // byte rates between the two modes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
void Library_Print_Nlohmann(benchmark::State& state) {
    auto value = nlohmann::json::parse(libraryText());
    // For dump, -1 means compact on one line, and 2 means line breaks with two spaces per level.
    int indent = state.range(0) != 0 ? 2 : -1;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = value.dump(indent);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
// Boost.JSON has no pretty printer; its compact serializer is the reference for both.
void Library_Print_Boost(benchmark::State& state) {
    auto value = boost::json::parse(libraryText());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = boost::json::serialize(value);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
void Library_Print_RapidJson(benchmark::State& state) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(libraryText().data(), libraryText().size());
    size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        // The copy out of the buffer is timed as well, so that this printer also ends with a
        // std::string like the others.
        std::string text(buffer.GetString(), buffer.GetSize());
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
void Library_Print_Simdjson(benchmark::State& state) {
    const simdjson::padded_string text(libraryText());
    simdjson::dom::parser parser;
    // Only a view into the parser's memory, so parser must outlive the printing loop.
    simdjson::dom::element document;
    // A failed parse leaves nothing to print, so the benchmark reports an error and ends before
    // its loop.
    if (parser.parse(text).get(document) != simdjson::SUCCESS) {
        state.SkipWithError("simdjson could not parse the document");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string printed = simdjson::to_string(document);
        bytes = printed.size();
        benchmark::DoNotOptimize(printed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// ---- patch lines: parse

void Patches_Parse_Glim(benchmark::State& state) {
    const auto& lines = patchLines();
    for (auto _ : state) {
        for (const auto& line : lines) {
            // A separate value for each line, so creating and freeing small trees weighs far more
            // here than in the large document.
            Json value;
            benchmark::DoNotOptimize(Json::parseString(line, value));
        }
    }
    // The lines are summed after the loop, outside the timing.
    state.SetBytesProcessed(int64_t(state.iterations()) * totalBytes(lines));
}
void Patches_Parse_Nlohmann(benchmark::State& state) {
    const auto& lines = patchLines();
    for (auto _ : state)
        for (const auto& line : lines)
            benchmark::DoNotOptimize(nlohmann::json::parse(line));
    state.SetBytesProcessed(int64_t(state.iterations()) * totalBytes(lines));
}
void Patches_Parse_Boost(benchmark::State& state) {
    const auto& lines = patchLines();
    for (auto _ : state)
        for (const auto& line : lines)
            benchmark::DoNotOptimize(boost::json::parse(line));
    state.SetBytesProcessed(int64_t(state.iterations()) * totalBytes(lines));
}

// ---- patch lines: print

void Patches_Print_Glim(benchmark::State& state) {
    // Sized up front so that line i is parsed straight into values[i].
    std::vector<Json> values(patchLines().size());
    for (size_t i = 0; i < values.size(); ++i)
        Json::parseString(patchLines()[i], values[i]);
    bool pretty = state.range(0) != 0;
    for (auto _ : state)
        for (const auto& value : values)
            benchmark::DoNotOptimize(value.toString(pretty));
    // One item is one printed line, so the rate is lines per second and, unlike a byte rate, does
    // not grow with indentation.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
void Patches_Print_Nlohmann(benchmark::State& state) {
    std::vector<nlohmann::json> values;
    for (const auto& line : patchLines())
        values.push_back(nlohmann::json::parse(line));
    int indent = state.range(0) != 0 ? 2 : -1;
    for (auto _ : state)
        for (const auto& value : values)
            benchmark::DoNotOptimize(value.dump(indent));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
void Patches_Print_Boost(benchmark::State& state) {
    // Parsed trees are kept for all lines, so the loop below does no parsing.
    std::vector<boost::json::value> values;
    for (const auto& line : patchLines())
        values.push_back(boost::json::parse(line));
    for (auto _ : state)
        for (const auto& value : values)
            benchmark::DoNotOptimize(boost::json::serialize(value));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

BENCHMARK(Library_Parse_Glim)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Parse_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Parse_Boost)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Parse_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Parse_Simdjson)->Unit(benchmark::kMillisecond);
// Registers two runs, pretty:0 and pretty:1; the argument reaches the function as state.range(0).
BENCHMARK(Library_Print_Glim)->ArgName("pretty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Print_Nlohmann)->ArgName("pretty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Takes no argument, since the function prints compact text only and does not read state.range.
BENCHMARK(Library_Print_Boost)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Print_RapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(Library_Print_Simdjson)->Unit(benchmark::kMillisecond);
BENCHMARK(Patches_Parse_Glim)->Unit(benchmark::kMillisecond);
BENCHMARK(Patches_Parse_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(Patches_Parse_Boost)->Unit(benchmark::kMillisecond);
BENCHMARK(Patches_Print_Glim)->ArgName("pretty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Patches_Print_Nlohmann)->ArgName("pretty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Patches_Print_Boost)->Unit(benchmark::kMillisecond);

} // namespace

// Reads one batch per line (numbers separated by blanks) and prints the
// batch's Shapiro-Wilk "W P", each the shortest text that reads back as the
// same double; for comparing with other implementations.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "stats/ShapiroWilk.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The numbers of one line, or false on a text that is not a number.
bool ReadBatch(const std::string& line, std::vector<double>& batch) {
    batch.clear();
    const char* p = line.data();
    const char* const end = p + line.size();
    while (true) {
        while (p != end && IsBlank(*p)) ++p;
        if (p == end) return true;
        double value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc{} || (next != end && !IsBlank(*next))) return false;
        batch.push_back(value);
        p = next;
    }
}

void Append(std::string& out, double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

int main() {
    std::string line, out;
    std::vector<double> batch;
    int lineNumber = 0;
    while (std::getline(std::cin, line)) {
        ++lineNumber;
        if (!ReadBatch(line, batch)) {
            char number[16];
            const auto written = std::to_chars(number, number + sizeof number, lineNumber);
            std::cerr << "line " << std::string_view(number, written.ptr) << ": not a list of numbers\n";
            return 2;
        }
        const brv::ShapiroWilkResult r = brv::ShapiroWilk(batch);
        out.clear();
        Append(out, r.W);
        out += ' ';
        Append(out, r.P);
        out += '\n';
        std::cout << out;
    }
    return 0;
}

// The native program run as a script runs it: output to a file, keys from a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "helpers.h"

namespace velm::mirtex {
namespace {

#ifndef _WIN32

class ProgramTest : public testing::ScratchTest {
 protected:
  // Runs mirtex with `arguments` (quoted for the shell by the caller), `keys` on its
  // standard input; returns its exit status and leaves its output in `output_`.
  int runProgram(const std::string& arguments, const std::string& keys) {
    const char* bin = std::getenv("VELM_BIN_DIR");
    if (bin == nullptr) ADD_FAILURE() << "VELM_BIN_DIR is not set";
    const std::string program = std::string(bin == nullptr ? "." : bin) + "/mirtex";
    writeFile("keys.txt", keys);
    const std::string command = "cd '" + dir_.string() + "' && '" + program + "' " + arguments +
                                " < keys.txt > stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    output_ = readFile(path("stdout.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string output_;
};

TEST_F(ProgramTest, PrintsTheFormAsLinesAndReadsKeysFromStandardInput) {
  writeFile("people.csv",
            "Smith,John,Q,SALES,jsmith,pw1,note\r\n"
            "Doe,Jane,,ADMIN,jdoe\r\n"
            "Brown,Bob\r\n");
  // Enter steps to the second line, x ends the run there.
  EXPECT_EQ(runProgram("people.csv -c people.txt", "\nx\n"), 0);
  const std::string prompt =
      "  Press:    (Any key)=Step Through    (C)=Continuous    (X)=Exit\n";
  EXPECT_EQ(output_,
            "Verify Text File v1.3\n"
            "\n"
            "First name:    John\n"
            "Middle name:   Q\n"
            "Last name:     Smith\n"
            "Department:    SALES\n"
            "Username:      jsmith\n"
            "Password:      PW1,NOTE\n"
            "Extra data:    \n" +
                prompt +
                "\n"
                "First name:    Jane\n"
                "Middle name:   \n"
                "Last name:     Doe\n"
                "Department:    ADMIN\n"
                "Username:      jdoe\n"
                "Password:      \n"
                "Extra data:    \n" +
                prompt);
  EXPECT_EQ(readFile(path("people.txt")),
            "Smith\tJohn\tQ\tSALES\tjsmith\tpw1\tnote\r\n"
            "Doe\tJane\t\tADMIN\tjdoe\t\r\n");
}

TEST_F(ProgramTest, ConvertsAWholeFileWhenTheKeysRunOut) {
  writeFile("people.txt", "Van Dyke  John  Q  SALES\nDoe  Jane\n");
  EXPECT_EQ(runProgram("people.txt 2 out.txt", ""), 0);
  EXPECT_EQ(readFile(path("out.txt")),
            "Van Dyke \tJohn \tQ \tSALES\t\t\r\nDoe \tJane\t\t\t\t\r\n");
}

TEST_F(ProgramTest, StartUpErrorsPrintTheHelpAndEndWithStatus0) {
  EXPECT_EQ(runProgram("", ""), 0);
  EXPECT_NE(output_.find("\u2554\u2550\u2550"), std::string::npos);  // the box, as UTF-8
  EXPECT_NE(output_.find("\u2551 FORMAT:      mirtex filename delimiters [output_filename]"),
            std::string::npos);
  EXPECT_EQ(output_.substr(output_.size() - 25), "\n Not enough arguements!\n");

  EXPECT_EQ(runProgram("absent.txt -t", ""), 0);
  EXPECT_EQ(output_.substr(output_.size() - 29), "\n Can't open file absent.txt\n");
}

#endif

}  // namespace
}  // namespace velm::mirtex

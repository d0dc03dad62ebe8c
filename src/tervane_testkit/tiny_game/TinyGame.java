// A stand-in for the game that launch tests start with the system's `java`. It prints what it
// was started with, then does what its options ask, so a test can check the command line, the
// environment and how the launcher handles the game's output and exit.
//
// On start, in this order (stdout, UTF-8, one flushed line each):
//   Setting user: <value of --username, or "Player" when absent>
//   arg: <argument>                       every argument, in order, options included
//   env: NAME=value                       every INST_* environment variable, sorted by name
//
// Options (all may be combined; each effect happens in the order listed here):
//   --tiny-print-property NAME   prints "property: NAME=value" ("property: NAME" when unset);
//                                repeatable
//   --tiny-print-cwd             prints "cwd: <working directory>"
//   --tiny-lines N               prints "line 1" to "line N"
//   --tiny-invalid-utf8          prints one line "invalid: " followed by bytes that are not
//                                UTF-8 (0xC3 0x28 0xFF), written raw
//   --tiny-stderr TEXT           prints TEXT as a line on stderr; repeatable
//   --tiny-echo-stdin            prints "stdin: <line>" for each line read until stdin ends
//                                or a line "quit" arrives
//   --tiny-sleep-ms N            sleeps N milliseconds
//   --tiny-exit-code N           exits with status N (0 by default)
// A malformed option value prints "tiny game: <problem>" on stderr and exits with status 2.

import java.io.BufferedReader;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

public final class TinyGame {
    private static final OutputStream OUT = new FileOutputStream(FileDescriptor.out);
    private static final OutputStream ERR = new FileOutputStream(FileDescriptor.err);

    private static final class Options {
        String username = "Player";
        final List<String> properties = new ArrayList<>();
        boolean printCwd = false;
        int lines = 0;
        boolean invalidUtf8 = false;
        final List<String> stderrLines = new ArrayList<>();
        boolean echoStdin = false;
        long sleepMs = 0;
        int exitCode = 0;
    }

    public static void main(String[] args) throws IOException, InterruptedException {
        Options options;
        try {
            options = parse(args);
        } catch (IllegalArgumentException e) {
            line(ERR, "tiny game: " + e.getMessage());
            System.exit(2);
            return;
        }

        line(OUT, "Setting user: " + options.username);
        for (String arg : args) {
            line(OUT, "arg: " + arg);
        }
        Map<String, String> env = new TreeMap<>();
        for (Map.Entry<String, String> entry : System.getenv().entrySet()) {
            if (entry.getKey().startsWith("INST_")) {
                env.put(entry.getKey(), entry.getValue());
            }
        }
        for (Map.Entry<String, String> entry : env.entrySet()) {
            line(OUT, "env: " + entry.getKey() + "=" + entry.getValue());
        }

        for (String name : options.properties) {
            String value = System.getProperty(name);
            line(OUT, value == null ? "property: " + name : "property: " + name + "=" + value);
        }
        if (options.printCwd) {
            line(OUT, "cwd: " + Paths.get("").toAbsolutePath());
        }
        for (int i = 1; i <= options.lines; i++) {
            line(OUT, "line " + i);
        }
        if (options.invalidUtf8) {
            OUT.write("invalid: ".getBytes(StandardCharsets.UTF_8));
            OUT.write(new byte[] {(byte) 0xC3, (byte) 0x28, (byte) 0xFF, (byte) '\n'});
            OUT.flush();
        }
        for (String text : options.stderrLines) {
            line(ERR, text);
        }
        if (options.echoStdin) {
            BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
            for (String read = in.readLine(); read != null && !read.equals("quit"); read = in.readLine()) {
                line(OUT, "stdin: " + read);
            }
        }
        if (options.sleepMs > 0) {
            Thread.sleep(options.sleepMs);
        }
        System.exit(options.exitCode);
    }

    private static Options parse(String[] args) {
        Options options = new Options();
        for (int i = 0; i < args.length; i++) {
            switch (args[i]) {
                case "--username" -> options.username = value(args, ++i, "--username");
                case "--tiny-print-property" -> options.properties.add(value(args, ++i, "--tiny-print-property"));
                case "--tiny-print-cwd" -> options.printCwd = true;
                case "--tiny-lines" -> options.lines = number(args, ++i, "--tiny-lines");
                case "--tiny-invalid-utf8" -> options.invalidUtf8 = true;
                case "--tiny-stderr" -> options.stderrLines.add(value(args, ++i, "--tiny-stderr"));
                case "--tiny-echo-stdin" -> options.echoStdin = true;
                case "--tiny-sleep-ms" -> options.sleepMs = number(args, ++i, "--tiny-sleep-ms");
                case "--tiny-exit-code" -> options.exitCode = number(args, ++i, "--tiny-exit-code");
                default -> { }
            }
        }
        return options;
    }

    private static String value(String[] args, int index, String option) {
        if (index >= args.length) {
            throw new IllegalArgumentException(option + " needs a value");
        }
        return args[index];
    }

    private static int number(String[] args, int index, String option) {
        String text = value(args, index, option);
        try {
            int number = Integer.parseInt(text);
            if (number < 0) {
                throw new NumberFormatException();
            }
            return number;
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException(option + " needs a whole number of at least 0, not \"" + text + "\"");
        }
    }

    private static void line(OutputStream stream, String text) throws IOException {
        stream.write((text + "\n").getBytes(StandardCharsets.UTF_8));
        stream.flush();
    }
}

// A stand-in for an installer processor, compiled by the tests that run it.
//   patch <log> <in> <out>   appends a line to <log>, floods standard output, writes <in> + "patched" to <out>
//   fail                     writes 20 numbered lines to standard error and exits with 1
//   sleep <pidfile>          starts a sleeping child, writes both pids to <pidfile>, then sleeps
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;

public final class TinyProcessor {
  public static void main(String[] args) throws Exception {
    switch (args[0]) {
      case "patch" -> patch(Path.of(args[1]), Path.of(args[2]), Path.of(args[3]));
      case "fail" -> {
        for (int i = 1; i <= 20; i++) System.err.println("line " + i);
        System.exit(1);
      }
      case "sleep" -> sleep(Path.of(args[1]));
      default -> System.exit(2);
    }
  }

  static void patch(Path log, Path in, Path out) throws IOException {
    Files.writeString(log, "ran\n", StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    byte[] filler = new byte[64 * 1024];
    java.util.Arrays.fill(filler, (byte) 'x');
    for (int i = 0; i < 32; i++) System.out.write(filler);
    System.out.flush();
    Files.createDirectories(out.getParent());
    try (FileOutputStream stream = new FileOutputStream(out.toFile())) {
      stream.write(Files.readAllBytes(in));
      stream.write("patched".getBytes(StandardCharsets.US_ASCII));
    }
  }

  static void sleep(Path pidfile) throws Exception {
    Process child = new ProcessBuilder("sleep", "300").start();
    Path staged = Path.of(pidfile + ".part");
    Files.writeString(staged, ProcessHandle.current().pid() + " " + child.pid() + "\n");
    Files.move(staged, pidfile, StandardCopyOption.ATOMIC_MOVE);
    Thread.sleep(300_000);
  }
}

// An independent .litematic writer for the reader's tests: the binary tag format written with the
// JDK's own DataOutputStream (whose writeUTF is the game's modified UTF-8) inside a
// GZIPOutputStream, as the game does. Keys are written in an order of their own, not sorted.
//
//   java -jar kelvara_java_litematic_writer.jar OUT.litematic

import java.io.DataOutputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.util.zip.GZIPOutputStream;

public final class LitematicWriter {
  static final int END = 0, BYTE = 1, INT = 3, LONG = 4, FLOAT = 5, DOUBLE = 6, STRING = 8, LIST = 9,
      COMPOUND = 10, INT_ARRAY = 11, LONG_ARRAY = 12;

  private final DataOutputStream out;

  private LitematicWriter(DataOutputStream out) {
    this.out = out;
  }

  void begin(String name) throws IOException {
    out.writeByte(COMPOUND);
    out.writeUTF(name);
  }

  void end() throws IOException {
    out.writeByte(END);
  }

  void putInt(String name, int value) throws IOException {
    out.writeByte(INT);
    out.writeUTF(name);
    out.writeInt(value);
  }

  void putLong(String name, long value) throws IOException {
    out.writeByte(LONG);
    out.writeUTF(name);
    out.writeLong(value);
  }

  void putString(String name, String value) throws IOException {
    out.writeByte(STRING);
    out.writeUTF(name);
    out.writeUTF(value);
  }

  void xyz(String name, int x, int y, int z) throws IOException {
    begin(name);
    putInt("y", y);
    putInt("x", x);
    putInt("z", z);
    end();
  }

  void beginList(String name, int elementId, int length) throws IOException {
    out.writeByte(LIST);
    out.writeUTF(name);
    out.writeByte(elementId);
    out.writeInt(length);
  }

  void blockState(String name, String... properties) throws IOException {
    putString("Name", name);
    if (properties.length > 0) {
      begin("Properties");
      for (int i = 0; i < properties.length; i += 2) putString(properties[i], properties[i + 1]);
      end();
    }
    end();
  }

  static long[] pack(int[] values, int bits, int extraWords) {
    long[] words = new long[(values.length * bits + 63) / 64 + extraWords];
    for (int i = 0; i < values.length; i++) {
      long bit = (long) i * bits;
      int word = (int) (bit / 64);
      int offset = (int) (bit % 64);
      words[word] |= ((long) values[i]) << offset;
      if (offset + bits > 64) words[word + 1] |= ((long) values[i]) >>> (64 - offset);
    }
    return words;
  }

  void putLongs(String name, long[] words) throws IOException {
    out.writeByte(LONG_ARRAY);
    out.writeUTF(name);
    out.writeInt(words.length);
    for (long w : words) out.writeLong(w);
  }

  void write() throws IOException {
    begin("");
    putInt("MinecraftDataVersion", 3700);
    begin("Regions");

    // Region "Alpha": position (10, 0, 0), size (-3, 2, 2), so the box is 8..10 on x.
    begin("Alpha");
    begin("Position");
    putInt("x", 10);
    putInt("y", 0);
    putInt("z", 0);
    end();
    xyz("Size", -3, 2, 2);
    beginList("BlockStatePalette", COMPOUND, 5);
    blockState("minecraft:air");
    blockState("minecraft:stone");
    blockState("minecraft:oak_stairs", "half", "top", "facing", "north");
    blockState("minecraft:chest", "facing", "west");
    blockState("minecraft:oak_sign", "rotation", "4");
    // Cells in x, z, y order over x 8..10, z 0..1, y 0..1.
    putLongs("BlockStates", pack(new int[] {3, 1, 2, 0, 1, 0, 4, 0, 0, 0, 0, 1}, 3, 0));
    beginList("TileEntities", COMPOUND, 2);
    putString("id", "minecraft:chest");
    putInt("x", 0);
    putInt("y", 0);
    putInt("z", 0);
    beginList("Items", COMPOUND, 1);
    out.writeByte(BYTE);
    out.writeUTF("Slot");
    out.writeByte(3);
    putString("id", "minecraft:diamond");
    putInt("count", 5);
    end();
    end();
    putString("id", "minecraft:sign");
    putInt("x", 0);
    putInt("y", 1);
    putInt("z", 0);
    putString("Text1", "caf\u00e9 \uD83D\uDE00 \u0000end");
    end();
    beginList("Entities", COMPOUND, 1);
    putString("id", "armor_stand");
    beginList("Pos", DOUBLE, 3);
    out.writeDouble(0.5);
    out.writeDouble(1.25);
    out.writeDouble(-0.75);
    out.writeByte(FLOAT);
    out.writeUTF("Health");
    out.writeFloat(20.0f);
    beginList("Tags", STRING, 2);
    out.writeUTF("first");
    out.writeUTF("\uD83D\uDE80");
    end();
    beginList("PendingBlockTicks", END, 0);
    end();

    // Region "Beta": a row of four cells with one extra long at the end.
    begin("Beta");
    xyz("Size", 4, 1, 1);
    xyz("Position", 0, 5, 0);
    beginList("BlockStatePalette", COMPOUND, 2);
    blockState("minecraft:gold_block");
    blockState("minecraft:air");
    putLongs("BlockStates", pack(new int[] {0, 1, 0, 0}, 2, 1));
    end();

    end();  // Regions
    begin("Metadata");
    putString("Name", "Java \uD83D\uDE00 build");
    putString("Author", "javac");
    putString("Description", "nul:\u0000:done");
    putLong("TimeModified", 1700000001000L);
    putLong("TimeCreated", 1700000000000L);
    putInt("RegionCount", 2);
    end();
    putInt("Version", 6);
    putInt("SubVersion", 1);
    end();
  }

  public static void main(String[] args) throws IOException {
    try (DataOutputStream out = new DataOutputStream(new GZIPOutputStream(new FileOutputStream(args[0])))) {
      new LitematicWriter(out).write();
    }
  }
}

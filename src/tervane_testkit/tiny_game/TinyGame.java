public class TinyGame {
    public static void main(String[] args) {
    }
}

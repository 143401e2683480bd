package net.minecraft;

// Text as a Fabric mod runs it: literal, translatable, translatable with arguments, of.
public interface class_2561 {
    static class_5250 method_43470(String text) {
        return new class_5250();
    }

    static class_5250 method_43471(String key) {
        return new class_5250();
    }

    static class_5250 method_43469(String key, Object... arguments) {
        return new class_5250();
    }

    static class_2561 method_30163(String text) {
        return new class_5250();
    }
}

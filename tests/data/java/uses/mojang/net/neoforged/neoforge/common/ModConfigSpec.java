package net.neoforged.neoforge.common;

public class ModConfigSpec {
    public static class Builder {
        public Builder comment(String comment) {
            return this;
        }

        public Builder comment(String... comment) {
            return this;
        }

        public Builder translation(String key) {
            return this;
        }

        public Builder push(String path) {
            return this;
        }

        public Builder pop() {
            return this;
        }

        public IntValue defineInRange(String path, int defaultValue, int min, int max) {
            return new IntValue();
        }

        public BooleanValue define(String path, boolean defaultValue) {
            return new BooleanValue();
        }

        public BooleanValue define(java.util.List<String> path, boolean defaultValue) {
            return new BooleanValue();
        }

        public ModConfigSpec build() {
            return new ModConfigSpec();
        }
    }

    public static class IntValue {}

    public static class BooleanValue {}
}

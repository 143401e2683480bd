package net.minecraftforge.common;

public class ForgeConfigSpec {
    public static class Builder {
        public Builder comment(String comment) {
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

        public ForgeConfigSpec build() {
            return new ForgeConfigSpec();
        }
    }

    public static class IntValue {}
}

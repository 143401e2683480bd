package net.minecraftforge.common;

// The config builder's calls Needed makes, each saying what it was given.
public class ForgeConfigSpec {
    public static class Builder {
        public Builder comment(String comment) {
            System.out.println("comment " + comment);
            return this;
        }

        public Builder define(String path, boolean defaultValue) {
            System.out.println("key " + path);
            return this;
        }
    }
}

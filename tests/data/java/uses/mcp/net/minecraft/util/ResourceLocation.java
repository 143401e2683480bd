package net.minecraft.util;

public class ResourceLocation {
    public ResourceLocation(String location) {}

    public ResourceLocation(String namespace, String path) {}
}

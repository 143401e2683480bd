package net.minecraft.resources;

public class ResourceLocation {
    public ResourceLocation(String location) {}

    public ResourceLocation(String namespace, String path) {}

    // tryParse
    public static ResourceLocation m_135820_(String location) {
        return null;
    }
}

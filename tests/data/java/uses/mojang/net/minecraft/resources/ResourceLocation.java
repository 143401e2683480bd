package net.minecraft.resources;

public final class ResourceLocation {
    private ResourceLocation() {}

    public static ResourceLocation fromNamespaceAndPath(String namespace, String path) {
        return new ResourceLocation();
    }

    public static ResourceLocation parse(String location) {
        return new ResourceLocation();
    }
}

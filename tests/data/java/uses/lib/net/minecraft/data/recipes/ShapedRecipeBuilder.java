package net.minecraft.data.recipes;

public class ShapedRecipeBuilder {
    public static ShapedRecipeBuilder shaped(Object category, Object result) {
        return new ShapedRecipeBuilder();
    }

    public ShapedRecipeBuilder pattern(String row) {
        return this;
    }

    public ShapedRecipeBuilder define(Character symbol, Object item) {
        return this;
    }

    public ShapedRecipeBuilder unlockedBy(String name, Object criterion) {
        return this;
    }
}

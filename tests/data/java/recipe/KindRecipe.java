// String concatenation as javac compiles it for Java 9 and later: each concatenation is one bootstrap
// call whose first argument is a recipe, with U+0001 where a value goes and U+0002 where a constant
// goes that itself holds one of those two marks. Running the class prints each result on its own line.
public class KindRecipe {
    // The same text as the recipe of the last concatenation below, so both name one String entry.
    static final String LEVEL_RECIPE = "Level \u0001 reached";

    public static void main(String[] args) {
        int energy = args.length + 40;
        String unit = args.length > 0 ? args[0] : "FE";
        System.out.println("Energy: " + energy + " FE");
        System.out.println("Stored " + energy + " " + unit + " of \u0001 marked");
        System.out.println("Level " + energy + " reached");
        System.out.println(LEVEL_RECIPE.length());
    }
}
